// The conversion run in this process, for what a test must steer from inside: input that
// changes after it was read, and a player limit low enough to reach.
#include "run/conversion.h"
#include "run/inputs.h"

#include <fcntl.h>
#include <unistd.h>

#include "games.h"
#include "run_fixture.h"
#include "support/console_capture.h"

namespace {

using namespace wthorize;

// The program's run in the working directory, in this process.
void ConvertWorkingDirectory(const TRunOptions& options) {
  RunConversion([] { return ListGgfInputs(); }, {}, options);
}

using namespace std::string_literals;

class RunTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_NE(getcwd(Previous, sizeof Previous), nullptr);
    ASSERT_EQ(chdir(Dir().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(Previous), 0);
    TempDirTest::TearDown();
  }
  TConsoleCapture Console;
  char Previous[4096];
};

std::string Names(const std::string& jou) {
  std::string names;
  for (size_t at = 16; at + 20 <= jou.size(); at += 20)
    names += std::string(jou.c_str() + at) + ",";
  return names;
}

// Every input is read once: what changes in it after its read changes nothing, and the report
// shows the same count in both of its lines.
TEST_F(RunTest, InputThatChangesAfterItsReadChangesNothing) {
  WriteFile("a.ggf", GameLine("a", "b"));
  TRunOptions options;
  options.AfterAnalysisLines = [&] {
    WriteFile("a.ggf", GameLine("c", "d") + GameLine("a", "b"));
  };
  ConvertWorkingDirectory(options);
  EXPECT_EQ(Console.Text,
            "Analysing GGS databases (8x8 standard)\r\n"
            "     GGS Database (a.ggf): 1 games\r\n"
            "Exporting #1 GGS games (8x8 standard) to WTHOR database\r\n"
            "     Exported GGS Database (a.ggf): 1 games\r\n"
            "1 of games have been exported\r\n");
  const std::string database = ReadFile("GGS_2002.wtb");
  ASSERT_EQ(database.size(), 16u + 68u);
  EXPECT_EQ(Hex(database.substr(4, 4)), "01 00 00 00");
  EXPECT_EQ(Hex(database.substr(16 + 2, 4)), "01 00 02 00");
  EXPECT_EQ(Names(ReadFile("GGS.JOU")), "???,a,b,");
}

// The report reaches standard output line by line as it is made: before the export lines, the
// lines of the analysis section are already there to read (a run redirected to a file can be
// followed).
TEST_F(RunTest, TheReportArrivesAsItIsMade) {
  WriteFile("a.ggf", GameLine("a", "b"));
  CaptureConsole(nullptr);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_EQ(dup2(ends[1], STDOUT_FILENO), STDOUT_FILENO);
  std::string early;
  TRunOptions options;
  options.AfterAnalysisLines = [&] {
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    const ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n > 0) early.assign(buffer, static_cast<size_t>(n));
  };
  ConvertWorkingDirectory(options);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(early,
            "Analysing GGS databases (8x8 standard)\r\n"
            "     GGS Database (a.ggf): 1 games\r\n"
            "Exporting #1 GGS games (8x8 standard) to WTHOR database\r\n");
}

TEST_F(RunTest, NamesBeyondThePlayerLimit) {
  WriteFile("a.ggf", GameLine("a", "b") + GameLine("c", "D") + GameLine("A", "d"));
  TRunOptions options;
  options.PlayerLimit = 3;
  ConvertWorkingDirectory(options);
  EXPECT_EQ(Console.Text.substr(Console.Text.find("3 of games")),
            "3 of games have been exported\r\n"
            "WARNING: 2 player names did not fit into GGS.JOU (at most 3 names); their games "
            "name player 0 instead!\r\n");
  const std::string jou = ReadFile("GGS.JOU");
  EXPECT_EQ(Hex(jou.substr(8, 2)), "03 00");
  EXPECT_EQ(Names(jou), "???,a,b,");
  const std::string database = ReadFile("GGS_2002.wtb");
  EXPECT_EQ(Hex(database.substr(16 + 2, 4)), "01 00 02 00");
  EXPECT_EQ(Hex(database.substr(16 + 68 + 2, 4)), "00 00 00 00");
  EXPECT_EQ(Hex(database.substr(16 + 2 * 68 + 2, 4)), "01 00 00 00");
}

}  // namespace
