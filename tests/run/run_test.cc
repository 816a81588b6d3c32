// The conversion run in this process, for what a test must steer from inside: input that
// changes after it was read, and a player limit low enough to reach.
#include "run/conversion.h"
#include "run/game_year.h"
#include "run/inputs.h"
#include "run/progress.h"
#include "run/stats.h"
#include "run/unique_games.h"
#include "wthor/player_file_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <set>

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

// The run reads and writes relative to the working directory, which belongs to the whole process.
// SetUp therefore enters the temporary directory once the base class has set up, and TearDown goes
// back before the base class tears down, so the process does not stand in a directory that is
// being cleaned up.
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

// The player file is a header of 16 bytes and records of 20, each with a name ended by a zero
// byte: 76 bytes give records at 16, 36 and 56, three names. A last piece shorter than 20 bytes is
// left out. A name's place, counted from 0, is its number in the database.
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
  // The new content has two games and puts c and d first, so a second read would show both in the
  // count of the export lines and in the names of the player file.
  options.Hooks.AfterAnalysisLines = [&] { WriteFile("a.ggf", GameLine("c", "d") + GameLine("a", "b")); };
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
  // Two bytes into a record stand the numbers of the two players, 16 bits each with the low byte
  // first: 1 for a and 2 for b.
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
  std::string early;
  TRunOptions options;
  options.Hooks.AfterAnalysisLines = [&] {
    // Reader and writer share a thread here: if nothing had been written yet, a blocking read
    // would wait forever. Non-blocking, it fails instead, early stays empty and the comparison
    // below reports it.
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    const ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n > 0) early.assign(buffer, static_cast<size_t>(n));
  };
  {
    // The block ends the redirection before the pipe is closed. Nobody reads the pipe after the
    // hook, so the rest of the report has to fit into its buffer, as the few lines for one game
    // do.
    const TStdoutRedirection redirection(ends[1]);
    ASSERT_TRUE(redirection.Done);
    ConvertWorkingDirectory(options);
  }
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
  options.Hooks.PlayerLimit = 3;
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

// A run started from the player file of a run over the same games gives the same database,
// also when names did not fit: a longer name beyond the limit whose first 19 bytes are those of
// names kept (cut to 19 bytes in the file) is another player, number 0 as in the first run.
TEST_F(RunTest, ThePlayerFileOfARunStartsTheNextBeyondThePlayerLimitToo) {
  const std::string cut = "abcdefghijklmnopqrs";  // 19 bytes
  WriteFile("a.ggf", GameLine(cut + "-one", cut + "-two") + GameLine("c", cut + "-three") +
                         GameLine(cut + "-four", cut + "-one"));
  TRunOptions options;
  options.Hooks.PlayerLimit = 3;
  ConvertWorkingDirectory(options);
  const std::string database = ReadFile("GGS_2002.wtb"), players = ReadFile("GGS.JOU");
  options.InitialPlayers = ReadPlayerFileNames(players, "GGS.JOU");
  ConvertWorkingDirectory(options);
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb")), Hex(database));
  EXPECT_EQ(ReadFile("GGS.JOU"), players);
}

TEST_F(RunTest, TheOverflowWarningAlsoOnStandardErrorAndInTheFigures) {
  WriteFile("a.ggf", GameLine("a", "b") + GameLine("c", "D"));
  TErrorCapture capture;
  TRunOptions options;
  options.Hooks.PlayerLimit = 3;
  options.Stats = TStatsFormat::Text;
  ConvertWorkingDirectory(options);
  const std::string& errors = capture.Text;
  // This is the first line with its line feed; without one, npos + 1 wraps to 0 and the empty text
  // fails the comparison. Unlike in the report, the line ends in a plain \n.
  EXPECT_EQ(errors.substr(0, errors.find('\n') + 1),
            "wthorize: WARNING: 2 player names did not fit into GGS.JOU (at most 3 names); their "
            "games name player 0 instead!\n");
  EXPECT_NE(errors.find("\nplayers: 3 (2 more did not fit into the player file)\n"),
            std::string::npos)
      << errors;
}

TEST(GameYear, BothFormsOfGgsDates) {
  // Dots or hyphens part the date, but not a mix of them. The year needs four digits, month and
  // day may have one or two, and nothing may stand before the year. Month 0, month 13 and year
  // 0000 are refused.
  const struct {
    const char* Date;
    int Year;  // 0: no readable date
  } cases[] = {
      {"2003.12.15_01:10:17.MET", 2003},
      {"2000-4-16 11:13 EST", 2000},
      {"1999.1.2", 1999},
      {"2001-12-1", 2001},
      {"", 0},
      {"2003", 0},
      {"2003.13.01", 0},
      {"2003.0.01", 0},
      {"2003.12-01", 0},
      {"0000.01.01", 0},
      {"03.12.15", 0},
      {"2003/12/15", 0},
      {"1059123456", 0},
      {"2003.123.1", 0},
      {" 2003.1.1", 0},
  };
  for (const auto& c : cases) {
    const std::optional<uint16_t> year = YearOfDate(c.Date);
    EXPECT_EQ(year ? int(*year) : 0, c.Year) << c.Date;
  }
}

// The hashed set against a set of the texts themselves, on texts that differ in one byte.
TEST(UniqueGames, DecidesAsASetOfTheTextsDoes) {
  std::mt19937_64 random(17);
  std::set<std::string> plain;
  TGameTextSet hashed;
  std::string base(300, 'x');
  for (int i = 0; i < 200000; ++i) {
    // Up to 39 x and a number below 60000 make 2.4 million texts, few enough for 200000 draws to
    // repeat some. The number adds at least one digit, so the remainder by text.size() below never
    // divides by zero.
    std::string text = base.substr(0, random() % 40);
    text += std::to_string(random() % 60000);
    if (random() % 3 == 0) text[random() % text.size()] = static_cast<char>(random());
    ASSERT_EQ(hashed.Insert(text), plain.insert(text).second) << text;
  }
  EXPECT_EQ(hashed.Size(), plain.size());
  // Texts that differ only in zero bytes at their end must hash differently, so filling up a last
  // block with zeros is not enough: the length has to count too.
  EXPECT_NE(GameTextHash(""), GameTextHash(std::string(1, '\0')));
  EXPECT_NE(GameTextHash("abcdefgh"), GameTextHash("abcdefgh" + std::string(8, '\0')));
}

TEST(ProgressLine, FitsTheTerminalAndCountsEachInputOnce) {
  TProgress progress;
  // The expected figures follow from these: 2 passes over 400 MiB are 800, and the second pass
  // stands at 400 + 100, so 62.5 percent is shown as 62. The 10 seconds spent on those 500 leave 6
  // for the other 300. The rate uses the 2 seconds: 300000 / 2 = 150000.
  StartProgress(progress, uint64_t{400} << 20, 2);
  StartProgressPass(progress, "exporting", 1);
  progress.File = "Othello.2001.with-a-long-name-from-the-server.ggf";
  progress.DoneBefore = uint64_t{100} << 20;
  progress.Games = 300000;
  EXPECT_EQ(ProgressText(progress, 10, 2, 200),
            "exporting Othello.2001.with-a-long-name-from-the-server.ggf: 100 of 400 MiB 62%, "
            "300000 games, 150000 games/s, 0:06 left");
  for (size_t columns : {80, 60, 40, 20, 1}) {
    const std::string text = ProgressText(progress, 10, 2, columns);
    // The text stays one byte short of the width, at most 79 for 80 columns; at a width of 1 the
    // bound is 1 instead of 0.
    EXPECT_LE(text.size(), columns - 1 + (columns == 1)) << text;
  }
  // The rate and the time left are given up, and the name keeps 16 bytes on each side of the dots,
  // which fills the 79 bytes exactly.
  EXPECT_EQ(ProgressText(progress, 10, 2, 80),
            "exporting Othello.2001.wit...m-the-server.ggf: 100 of 400 MiB 62%, 300000 games");
  EXPECT_EQ(CutInTheMiddle("abcdefghij", 7), "ab...ij");
  // A cut never falls inside a UTF-8 character: it gives up the whole character instead.
  const std::string e = "\xc3\xa9";  // é
  // Of 9 bytes the dots take 3 and each side gets 3, one é and half of another; the halves are
  // dropped, leaving 7 bytes.
  EXPECT_EQ(CutInTheMiddle(e + e + e + "x" + e + e + e, 9), e + "..." + e);
  EXPECT_EQ(CutInTheMiddle(e + e + e, 3), e);
  EXPECT_EQ(CutInTheMiddle("\xe2\x82\xac\xe2\x82\xac", 2), "");  // € €
  // A short name keeps the rest of the line.
  progress.File = "a.ggf";
  EXPECT_EQ(ProgressText(progress, 10, 2, 80),
            "exporting a.ggf: 100 of 400 MiB 62%, 300000 games, 150000 games/s, 0:06 left");
  // A control byte of a name is shown escaped, never written.
  progress.File = "e\033]0;x\007.ggf";
  EXPECT_EQ(ProgressText(progress, 10, 2, 200).find('\033'), std::string::npos);
}

TEST(Stats, ColumnsAsWideAsTheirFiguresAndTheSameAsJson) {
  TGameCounts big;
  big.CutOut = 12345678;
  big.Complete = 7;
  // The games column shows CutOut and widens to the 8 digits of 12345678, heading included. A line
  // feed in a name becomes \012, which keeps each file on one row. The second figure of {5, 0},
  // names not written, is left out when it is 0.
  const std::string table = StatsTable({"a.ggf", "b\n.ggf"}, {big, TGameCounts{}}, {5, 0});
  EXPECT_EQ(table,
            "   games standard complete incomplete not-othello other-type other-size no-square "
            "turned not-turned unreadable duplicate  file\n"
            "12345678        0        7          0           0          0          0         0 "
            "     0          0          0         0  a.ggf\n"
            "       0        0        0          0           0          0          0         0 "
            "     0          0          0         0  b\\012.ggf\n"
            "12345678        0        7          0           0          0          0         0 "
            "     0          0          0         0  (total)\n"
            "players: 5\n");
  // The lone byte \xe9 is taken as Latin-1 and becomes \xc3\xa9, while the valid UTF-8 pair after
  // it stays as it is.
  const std::string json = StatsJson({"\xe9t\xc3\xa9\".ggf"}, {big}, {5, 2});
  EXPECT_EQ(json,
            "{\"files\":[{\"file\":\"\xc3\xa9t\xc3\xa9\\\".ggf\",\"games\":12345678,"
            "\"standard\":0,\"complete\":7,\"incomplete\":0,\"not-othello\":0,\"other-type\":0,"
            "\"other-size\":0,\"no-square\":0,\"turned\":0,\"not-turned\":0,\"unreadable\":0,"
            "\"duplicate\":0}],\"total\":{\"games\":12345678,\"standard\":0,\"complete\":7,"
            "\"incomplete\":0,\"not-othello\":0,\"other-type\":0,\"other-size\":0,"
            "\"no-square\":0,\"turned\":0,\"not-turned\":0,\"unreadable\":0,\"duplicate\":0},"
            "\"players\":5,\"players_not_written\":2}\n");
}

TEST(CompressionOfName, ByTheEndingIgnoringAsciiCase) {
  // A compression ending counts only right after .ggf, dot included, and only at the very end:
  // games.gz, ggf.gz and games.ggf.gz.part are all None, while the bare .ggf.xz is enough.
  const struct {
    std::string_view Name;
    TCompression Kind;
  } cases[] = {
      {"games.ggf.gz", TCompression::Gzip},     {"GAMES.GGF.GZ", TCompression::Gzip},
      {"dir/Games.Ggf.gZ", TCompression::Gzip}, {"x.ggf.bz2", TCompression::Bzip2},
      {"X.GGF.BZ2", TCompression::Bzip2},       {"x.ggf.xz", TCompression::Xz},
      {"x.GGF.Xz", TCompression::Xz},           {".ggf.xz", TCompression::Xz},
      {"games.ggf", TCompression::None},        {"games.gz", TCompression::None},
      {"games.ggfgz", TCompression::None},      {"games.ggf.gz.part", TCompression::None},
      {"games.ggf.tar.gz", TCompression::None}, {"games.ggf.bz", TCompression::None},
      {"games.ggf.lzma", TCompression::None},   {"games.ggf.z", TCompression::None},
      {"ggf.gz", TCompression::None},           {"", TCompression::None},
      {"games.ggf.gz ", TCompression::None},    {"games.ggf\xC7gz", TCompression::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompressionOfName(c.Name), c.Kind) << c.Name;
    EXPECT_EQ(IsCompressedGgfName(c.Name), c.Kind != TCompression::None) << c.Name;
  }
}

TEST(Inputs, CompressionByTheFirstBytes) {
  using namespace std::string_literals;
  EXPECT_EQ(CompressionOfBytes("\x1f\x8b\x08"), TCompression::Gzip);
  EXPECT_EQ(CompressionOfBytes("BZh9"), TCompression::Bzip2);
  EXPECT_EQ(CompressionOfBytes("BZh0"), TCompression::None);
  // The literal is split because a hex escape takes each hex digit that follows, so the 7 would
  // join \xfd. The suffix s keeps the closing zero, the sixth byte of the xz signature, which a
  // plain char pointer would lose; the next check shows that five bytes are not enough.
  EXPECT_EQ(CompressionOfBytes("\xfd"
                               "7zXZ\0"s),
            TCompression::Xz);
  EXPECT_EQ(CompressionOfBytes("\xfd"
                               "7zXZ"),
            TCompression::None);
  EXPECT_EQ(CompressionOfBytes("(;GM[Othello]"), TCompression::None);
  EXPECT_EQ(CompressionOfBytes(""), TCompression::None);
}

}  // namespace
