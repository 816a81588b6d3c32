// What a run leaves behind and how it survives its surroundings: the outputs of an earlier run
// stay exactly as they were after every failure, nothing temporary is left, outputs that are
// links or not regular files are honoured, and closed descriptors, closed pipes, full disks and
// file size limits end in the failure report instead of a killed process.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <string>
#include <vector>

#include "games.h"
#include "run_fixture.h"

namespace {

using namespace std::string_literals;

constexpr const char* OldDatabase = "the database of an earlier run";
constexpr const char* OldPlayers = "the player file of an earlier run";

// `letter` followed by the digits of `n` (built by appending: g++ 12 warns falsely on the
// concatenation of a literal and a temporary string).
std::string Numbered(char letter, int n) {
  return std::string(1, letter).append(std::to_string(n));
}

class OutputsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    WriteFile("GGS_2002.wtb", OldDatabase);
    WriteFile("GGS.JOU", OldPlayers);
  }
  // Both outputs of the earlier run are there, byte for byte, and nothing else was left.
  void ExpectOldOutputsAndNoLeftovers(const std::vector<std::string>& inputs) {
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), OldDatabase);
    EXPECT_EQ(ReadFile("GGS.JOU"), OldPlayers);
    std::vector<std::string> expected = inputs;
    expected.push_back("GGS.JOU");
    expected.push_back("GGS_2002.wtb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
  }
  // The outputs of a run over one file holding GameLine("a", "b").
  void ExpectNewOutputsOfOneGame() {
    EXPECT_EQ(ReadFile("GGS_2002.wtb").size(), 16u + 68u);
    EXPECT_EQ(ReadFile("GGS.JOU").size(), 16u + 3 * 20u);
  }
};

TEST_F(OutputsTest, ADamagedMoveInTheSecondFile) {
  WriteFile("a.ggf", GameLine("a", "b"));
  WriteFile("b.ggf", GameLine("c", "d") + GameLine("e", "f", "]B[f5]W[dz]"));
  const TProgramResult result = RunWthorize({"a.ggf", "b.ggf"});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_NE(result.Stdout.find("Number conversion failure"), std::string::npos);
  ExpectOldOutputsAndNoLeftovers({"a.ggf", "b.ggf"});
}

TEST_F(OutputsTest, APlayerFileThatCannotBeWritten) {
  // The database (16 + 68 bytes) fits under the limit, the player file of 61 names does not.
  std::string games = GameLine("a", "b");
  for (int i = 0; i < 30; ++i) games += GameLine(Numbered('p', i), Numbered('q', i), "]B[f5]");
  WriteFile("a.ggf", games);
  TRunSetup limit;
  limit.InChild = [] {
    const rlimit size{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &size);
  };
  const TProgramResult result = RunWthorize({}, limit);
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_NE(
      result.Stdout.find("1 of games have been exported\r\n"
                         "Input/output failure in WritePlayerFile while writing \"GGS.JOU\".\r\n"
                         "Disk full.\r\n"),
      std::string::npos)
      << result.Stdout;
  ExpectOldOutputsAndNoLeftovers({"a.ggf"});
}

TEST_F(OutputsTest, AFileSizeLimitOnARecordBoundary) {
  std::string games;
  for (int i = 0; i < 7; ++i) games += GameLine("a", "b");
  WriteFile("a.ggf", games);
  const rlim_t exact = 16 + 7 * 68;
  for (rlim_t bytes : {exact - 1, exact}) {
    TRunSetup limit;
    limit.InChild = [bytes] {
      const rlimit size{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &size);
    };
    const TProgramResult result = RunWthorize({}, limit);
    if (bytes < exact) {
      EXPECT_EQ(result.ExitStatus, 1);
      ExpectOldOutputsAndNoLeftovers({"a.ggf"});
    } else {
      EXPECT_EQ(result.ExitStatus, 0) << result.Stdout;
      EXPECT_EQ(ReadFile("GGS_2002.wtb").size(), exact);
    }
  }
}

TEST_F(OutputsTest, AKilledRunLeavesTheOldOutputsAndTheNextRunCleansUp) {
  // What a run killed while writing leaves: its temporary files, never taken for inputs.
  WriteFile("GGS_2002.wtb.tmp", "half a database");
  WriteFile("GGS.JOU.tmp", "half a player file");
  std::string many;
  for (int i = 0; i < 20000; ++i) many += GameLine(Numbered('a', i % 50), "b");
  WriteFile("big.ggf", many);
  // Killed as soon as it starts: whatever it got to, the old outputs stand.
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(Dir().c_str()) != 0) _exit(1);
    execl(WTHORIZE_BINARY, WTHORIZE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(2000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), OldDatabase);
  EXPECT_EQ(ReadFile("GGS.JOU"), OldPlayers);
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(result.Stdout.find("     GGS Database (big.ggf): 20000 games\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("GGS_2002.wtb").size(), 16u + 20000 * 68u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "big.ggf"}));
}

TEST_F(OutputsTest, OutputsThatAreLinksReplaceTheirTargets) {
  mkdir(PathOf("store").c_str(), 0777);
  WriteFile("store/games.wtb", OldDatabase);
  unlink(PathOf("GGS_2002.wtb").c_str());
  unlink(PathOf("GGS.JOU").c_str());
  EXPECT_EQ(symlink("store/games.wtb", PathOf("GGS_2002.wtb").c_str()), 0);
  EXPECT_EQ(symlink("store/players.jou", PathOf("GGS.JOU").c_str()),
            0);  // dangling: the run creates it
  WriteFile("a.ggf", GameLine("a", "b"));
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  struct stat info;
  ASSERT_EQ(lstat(PathOf("GGS_2002.wtb").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(lstat(PathOf("GGS.JOU").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ExpectNewOutputsOfOneGame();
  EXPECT_EQ(ReadFile("store/games.wtb").size(), 16u + 68u);
}

TEST_F(OutputsTest, OutputsThatAreNoRegularFilesAreWrittenInPlace) {
  unlink(PathOf("GGS_2002.wtb").c_str());
  unlink(PathOf("GGS.JOU").c_str());
  ASSERT_EQ(mkfifo(PathOf("GGS_2002.wtb").c_str(), 0666), 0);
  EXPECT_EQ(symlink("/dev/null", PathOf("GGS.JOU").c_str()), 0);
  WriteFile("a.ggf", GameLine("a", "b"));
  // The reader is there before the run opens the FIFO; 84 bytes fit into the pipe's buffer.
  const int reader = open(PathOf("GGS_2002.wtb").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0) << result.Stdout;
  char bytes[200];
  const ssize_t n = read(reader, bytes, sizeof bytes);
  close(reader);
  ASSERT_EQ(n, 16 + 68);
  EXPECT_EQ(Hex(std::string(bytes, 4)), "14 02 01 01");
  struct stat info;
  ASSERT_EQ(lstat(PathOf("GGS.JOU").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));  // /dev/null itself was not replaced
}

TEST_F(OutputsTest, ClosedStandardDescriptorsDoNotBecomeTheOutputs) {
  WriteFile("a.ggf", GameLine("a", "b"));
  TRunSetup closed;
  closed.InChild = [] {
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
  };
  const TProgramResult result = RunWthorize({}, closed);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb").substr(0, 8)), "14 02 01 01 01 00 00 00");
  ExpectNewOutputsOfOneGame();
}

// A standard output that fails ends the run at its first line, before anything is replaced.
TEST_F(OutputsTest, AStandardOutputThatFails) {
  WriteFile("a.ggf", GameLine("a", "b"));
  TRunSetup full;
  full.StdoutPath = "/dev/full";
  EXPECT_EQ(RunWthorize({}, full).ExitStatus, 1);
  ExpectOldOutputsAndNoLeftovers({"a.ggf"});
  TRunSetup closedPipe;
  closedPipe.InChild = [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
  };
  const TProgramResult result = RunWthorize({}, closedPipe);
  EXPECT_EQ(result.ExitStatus, 1);  // not killed by SIGPIPE
  ExpectOldOutputsAndNoLeftovers({"a.ggf"});
}

TEST_F(OutputsTest, AReaderThatStopsEarly) {
  // Enough files that the report outgrows a pipe's buffer long before the run ends.
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    names.push_back(Numbered('f', i).append("-a-file-with-a-rather-long-name.ggf"));
    WriteFile(names.back(), GameLine("a", "b"));
  }
  const TProgramResult result =
      Run("/bin/bash", {"-c", "\"$0\" | true; exit \"${PIPESTATUS[0]}\"", WTHORIZE_BINARY});
  EXPECT_EQ(result.ExitStatus, 1);
  ExpectOldOutputsAndNoLeftovers(names);
}

// A standard output that another program left non-blocking: when the pipe is full the run
// waits for its reader instead of failing.
TEST_F(OutputsTest, ANonBlockingStandardOutputIsWaitedFor) {
  for (int i = 0; i < 1500; ++i)
    WriteFile(Numbered('f', i).append("-a-file-with-a-rather-long-name.ggf"), GameLine("a", "b"));
  TRunSetup nonBlocking;
  // The converter writes into a pipe of its own, non-blocking, whose reader starts draining it
  // into the captured output only after a second: the pipe fills up long before.
  nonBlocking.InChild = [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    if (fork() == 0) {
      close(ends[1]);
      sleep(1);
      char buffer[4096];
      ssize_t n;
      while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
        if (write(STDOUT_FILENO, buffer, static_cast<size_t>(n)) != n) _exit(1);
      _exit(0);
    }
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
  };
  const TProgramResult result = RunWthorize({}, nonBlocking);
  EXPECT_EQ(result.ExitStatus, 0) << result.Stdout.substr(result.Stdout.size() - 300);
  EXPECT_NE(result.Stdout.find("1500 of games have been exported\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("GGS_2002.wtb").size(), 16u + 1500 * 68u);
}

TEST_F(OutputsTest, ADirectoryThatCannotBeListed) {
  WriteFile("a.ggf", GameLine("a", "b"));
  TRunSetup setup;
  if (geteuid() == 0) {
    // Root reads every directory: the run drops to an unprivileged user that may write here,
    // but not list.
    chmod(Dir().c_str(), 0333);
    setup.InChild = [] {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(124);
    };
  } else {
    chmod(Dir().c_str(), 0300);
  }
  const TProgramResult result = RunWthorize({}, setup);
  chmod(Dir().c_str(), 0700);
  if (result.ExitStatus == 124) GTEST_SKIP() << "cannot drop to an unprivileged user here";
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stdout,
            "Analysing GGS databases (8x8 standard)\r\n"
            "Input/output failure in ListGgfFiles while listing \".\".\r\n"
            "Access denied.\r\n");
  ExpectOldOutputsAndNoLeftovers({"a.ggf"});
}

}  // namespace
