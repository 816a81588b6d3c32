// What a run leaves behind and how it survives its surroundings: the outputs of an earlier run
// stay exactly as they were after every failure, nothing temporary is left, outputs that are
// links or not regular files are honoured, and closed descriptors, closed pipes, full disks and
// file size limits end in the failure report instead of a killed process. The outputs change
// together or not at all, a kill at any instant of their commit included; one run at a time
// writes into a directory; stop signals end a run as a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "games.h"
#include "io/console.h"
#include "run/conversion.h"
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
  const TProgramResult onFull = RunWthorize({}, full);
  EXPECT_EQ(onFull.ExitStatus, 1);
  // The report has nowhere to go: the reason is on standard error alone.
  EXPECT_EQ(onFull.Stderr, "wthorize: standard output: No space left on device\n");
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
  EXPECT_EQ(result.Stderr, "wthorize: standard output: Broken pipe\n");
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

// Runs the converter with the test directory given `mode`, as a user whom that mode binds: root
// reads and writes every directory, so as root the run drops to an unprivileged user. That user
// may not reach the build tree (a checkout in root's home directory), so it runs a copy of the
// converter in a directory of its own. Exit status 124 when that cannot be arranged here.
TProgramResult RunUnprivileged(const TempDirTest& test, mode_t mode) {
  TRunSetup setup;
  std::string program = WTHORIZE_BINARY;
  std::string copyDir;
  if (geteuid() == 0) {
    std::string pattern = "/tmp/wthorize-program-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    copyDir = pattern;
    program = copyDir + "/wthorize";
    std::error_code error;
    std::filesystem::copy_file(WTHORIZE_BINARY, program, error);
    EXPECT_FALSE(error) << error.message();
    chmod(copyDir.c_str(), 0755);
    chmod(program.c_str(), 0755);
    setup.InChild = [] {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(124);
    };
  }
  chmod(test.Dir().c_str(), mode);
  TProgramResult result = test.Run(program, {}, setup);
  chmod(test.Dir().c_str(), 0700);
  if (!copyDir.empty()) std::filesystem::remove_all(copyDir);
  // The directories above the test directory must let the user pass, or the run cannot start.
  if (result.ExitStatus == 126 || result.ExitStatus == 127) result.ExitStatus = 124;
  return result;
}

constexpr const char* NoUnprivilegedRun =
    "an unprivileged user cannot reach the test directory or the converter here";

TEST_F(OutputsTest, ADirectoryThatCannotBeListed) {
  WriteFile("a.ggf", GameLine("a", "b"));
  // Root's unprivileged user may write here, but not list; another user is the owner.
  const TProgramResult result = RunUnprivileged(*this, geteuid() == 0 ? 0333 : 0300);
  if (result.ExitStatus == 124) GTEST_SKIP() << NoUnprivilegedRun;
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stdout,
            "Analysing GGS databases (8x8 standard)\r\n"
            "Input/output failure in ListGgfFiles while listing \".\".\r\n"
            "Access denied.\r\n");
  EXPECT_EQ(result.Stderr, "wthorize: cannot list .: Permission denied\n");
  ExpectOldOutputsAndNoLeftovers({"a.ggf"});
}

TEST_F(OutputsTest, ADirectoryThatCannotBeWritten) {
  WriteFile("a.ggf", GameLine("a", "b"));
  const TProgramResult result = RunUnprivileged(*this, geteuid() == 0 ? 0555 : 0500);
  if (result.ExitStatus == 124) GTEST_SKIP() << NoUnprivilegedRun;
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stdout,
            "Input/output failure in the conversion run while creating \"GGS_2002.wtb\".\r\n"
            "Access denied.\r\n");
  EXPECT_EQ(result.Stderr, "wthorize: cannot create GGS_2002.wtb: Permission denied\n");
  ExpectOldOutputsAndNoLeftovers({"a.ggf"});
}

// The pair of outputs, as bytes.
struct TPair {
  std::string Database;
  std::string Players;
  bool operator==(const TPair&) const = default;
};

class CommitTest : public OutputsTest {
 protected:
  TPair Pair() const { return {ReadFile("GGS_2002.wtb"), ReadFile("GGS.JOU")}; }
  void RestoreOldPair() const {
    WriteFile("GGS_2002.wtb", OldDatabase);
    WriteFile("GGS.JOU", OldPlayers);
  }
};

// A kill, or a failing call, at every file operation of the commit: after the next run has
// looked (one that then fails, so that it writes nothing new), the pair is the old one or the
// new one, never a mix, and nothing is left behind. The same with the two outputs links into
// two directories of their own, which are committed together all the same.
TEST_F(CommitTest, AKillOrAFailureAtEveryStepOfTheCommit) {
  WriteFile("a.ggf", GameLine("a", "b") + GameLine("c", "d"));
  ASSERT_EQ(RunWthorize().ExitStatus, 0);
  const TPair fresh = Pair();
  const TPair old{OldDatabase, OldPlayers};
  for (const bool twoDirectories : {false, true}) {
    SCOPED_TRACE(twoDirectories ? "in two directories" : "in one directory");
    std::vector<std::string> entries{"GGS.JOU", "GGS_2002.wtb", "a.ggf"};
    if (twoDirectories) {
      for (const char* name : {"GGS.JOU", "GGS_2002.wtb"}) unlink(PathOf(name).c_str());
      mkdir(PathOf("d").c_str(), 0777);
      mkdir(PathOf("j").c_str(), 0777);
      ASSERT_EQ(symlink("d/games.wtb", PathOf("GGS_2002.wtb").c_str()), 0);
      ASSERT_EQ(symlink("j/players.jou", PathOf("GGS.JOU").c_str()), 0);
      entries = {"GGS.JOU", "GGS_2002.wtb", "a.ggf", "d", "j"};
    }
    // Every place a file could be left behind in.
    const auto everything = [&] {
      std::vector<std::string> all = Entries();
      for (const char* sub : {"d", "j"})
        if (twoDirectories)
          for (const auto& entry : std::filesystem::directory_iterator(PathOf(sub)))
            all.push_back(sub + ("/" + entry.path().filename().string()));
      return all;
    };
    if (twoDirectories) entries.insert(entries.end(), {"d/games.wtb", "j/players.jou"});
    int finished = 0;  // next runs that finished an interrupted commit
    for (const char* kind : {"kill", "fail"}) {
      bool reachedTheEnd = false;
      for (int at = 1; at < 40 && !reachedTheEnd; ++at) {
        SCOPED_TRACE(std::string(kind) + " at call " + std::to_string(at));
        RestoreOldPair();
        TRunSetup faulty;
        faulty.ExpectSignal = true;
        faulty.InChild = [kind, at] {
          setenv("LD_PRELOAD", COMMIT_FAULTS_LIBRARY, 1);
          setenv("COMMIT_FAULT", kind, 1);
          setenv("COMMIT_FAULT_AT", std::to_string(at).c_str(), 1);
          setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        };
        const TProgramResult run = RunWthorize({}, faulty);
        if (std::string(kind) == "fail") {
          // A failed commit is undone at once; one that got past its last step stands.
          if (run.ExitStatus == 1) {
            EXPECT_EQ(Pair(), old) << run.Stderr;
          }
          if (run.ExitStatus == 0) {
            EXPECT_EQ(Pair(), fresh);
          }
          EXPECT_TRUE(run.ExitStatus == 0 || run.ExitStatus == 1) << run.ExitStatus;
          EXPECT_EQ(run.ExitStatus == 1, run.Stderr.find("wthorize: cannot ") == 0) << run.Stderr;
        }
        reachedTheEnd = run.ExitStatus == 0 && std::string(kind) == "kill";
        const TProgramResult next = RunWthorize({"missing.ggf"});
        EXPECT_EQ(next.ExitStatus, 1);
        finished += next.Stderr.find("wthorize: finished replacing the outputs") == 0;
        const TPair now = Pair();
        EXPECT_TRUE(now == old || now == fresh) << next.Stderr;
        std::vector<std::string> left = everything();
        std::sort(left.begin(), left.end());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(left, entries);
      }
      EXPECT_TRUE(reachedTheEnd || std::string(kind) == "fail");
    }
    EXPECT_GT(finished, 0);  // some kills fell between the journal and its removal
  }
}

// A run killed between the exchanges of outputs in two directories, after which the new
// player file was lost (say a run of an older version removed it): the commit cannot be
// finished, so the next run puts the old database back.
TEST_F(CommitTest, ACommitThatCannotBeFinishedIsUndone) {
  WriteFile("a.ggf", GameLine("a", "b"));
  for (const char* name : {"GGS.JOU", "GGS_2002.wtb"}) unlink(PathOf(name).c_str());
  mkdir(PathOf("d").c_str(), 0777);
  mkdir(PathOf("j").c_str(), 0777);
  ASSERT_EQ(symlink("d/games.wtb", PathOf("GGS_2002.wtb").c_str()), 0);
  ASSERT_EQ(symlink("j/players.jou", PathOf("GGS.JOU").c_str()), 0);
  bool mixed = false;
  for (int at = 1; at < 40 && !mixed; ++at) {
    RestoreOldPair();
    TRunSetup faulty;
    faulty.ExpectSignal = true;
    faulty.InChild = [at] {
      setenv("LD_PRELOAD", COMMIT_FAULTS_LIBRARY, 1);
      setenv("COMMIT_FAULT", "kill", 1);
      setenv("COMMIT_FAULT_AT", std::to_string(at).c_str(), 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    };
    ASSERT_NE(RunWthorize({}, faulty).ExitStatus, 0) << "no kill fell between the exchanges";
    mixed = ReadFile("GGS_2002.wtb") != OldDatabase && ReadFile("GGS.JOU") == OldPlayers;
    if (!mixed) {
      ASSERT_EQ(RunWthorize({"missing.ggf"}).ExitStatus, 1);
    }
  }
  ASSERT_TRUE(mixed);
  for (const auto& entry : std::filesystem::directory_iterator(PathOf("j")))
    if (entry.path().filename() != "players.jou") std::filesystem::remove(entry.path());
  const TProgramResult next = RunWthorize({"missing.ggf"});
  EXPECT_EQ(next.ExitStatus, 1);
  EXPECT_EQ(next.Stderr.find("wthorize: put back the old outputs that an interrupted run left "
                             "half replaced: "),
            0u)
      << next.Stderr;
  EXPECT_EQ(Pair(), (TPair{OldDatabase, OldPlayers}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOf("d")), {}), 1);
}

// A journal cut short (or not one at all) was left before any exchange: the old outputs stand,
// and the journal goes with the temporary files.
TEST_F(CommitTest, AJournalCutShortIsDroppedWithTheTemporaryFiles) {
  for (const char* journal : {"wthorize commit journal 1\n1 2 3", "", "something else\n"}) {
    WriteFile(".wthorize.commit", journal);
    WriteFile("GGS_2002.wtb.Ab3dE5.wthorize-tmp", "a new database");
    const TProgramResult result = RunWthorize({"missing.ggf"});
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Stderr, "wthorize: missing.ggf: File not found\n");
    ExpectOldOutputsAndNoLeftovers({});
  }
}

// A journal names files to be renamed and removed: only one that this user's run wrote, about
// temporary files beside their outputs, is ended. One planted in the directory changes nothing.
// A directory or a link planted where the lock file goes fails the run, which names it.
// The earlier release's temporary files had fixed names beside the two fixed outputs; a
// ".tmp" file beside an output named otherwise is the user's and stays.
TEST_F(CommitTest, OnlyTheEarlierReleasesTemporaryFilesAreRemoved) {
  WriteFile("a.ggf", GameLine("a", "b"));
  WriteFile("GGS_2002.wtb.tmp", "half a database");
  WriteFile("mine.wtb.tmp", "the user's own");
  WriteFile("players.tmp", "the user's own too");
  EXPECT_EQ(RunWthorize({"--database=mine.wtb", "--players=players"}).ExitStatus, 0);
  EXPECT_EQ(ReadFile("mine.wtb.tmp"), "the user's own");
  EXPECT_EQ(ReadFile("players.tmp"), "the user's own too");
  EXPECT_EQ(RunWthorize().ExitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(PathOf("GGS_2002.wtb.tmp")));
}

// An output whose name is as long as a directory takes still gets a temporary file beside it,
// and a killed run's commit of it is finished.
TEST_F(CommitTest, AnOutputOfTheLongestNameIsReplaced) {
  WriteFile("a.ggf", GameLine("a", "b"));
  const std::string name = std::string(NAME_MAX - 4, 'd') + ".wtb";
  ASSERT_EQ(RunWthorize({"--database=" + name}).ExitStatus, 0);
  EXPECT_EQ(ReadFile(name).size(), 16u + 68u);
  TRunSetup killed;
  killed.ExpectSignal = true;
  killed.InChild = [] {
    setenv("LD_PRELOAD", COMMIT_FAULTS_LIBRARY, 1);
    setenv("COMMIT_FAULT", "kill", 1);
    setenv("COMMIT_FAULT_AT", "5", 1);  // between the journal and its removal
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  };
  WriteFile("a.ggf", GameLine("a", "b") + GameLine("c", "d"));
  RunWthorize({"--database=" + name}, killed);
  RunWthorize({"--database=" + name, "missing.ggf"});
  EXPECT_EQ(ReadFile(name).size(), 16u + 2 * 68u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "a.ggf", name}));
}

TEST_F(CommitTest, AnEntryInThePlaceOfTheLockFileIsNamed) {
  WriteFile("a.ggf", GameLine("a", "b"));
  char* resolved = realpath(Dir().c_str(), nullptr);
  const std::string lock = std::string(resolved ? resolved : Dir().c_str()) + "/.wthorize.lock";
  std::free(resolved);
  const struct {
    const char* Reason;
    std::function<void()> Plant;
  } cases[] = {
      {"Is a directory", [&] { ASSERT_EQ(mkdir(lock.c_str(), 0755), 0); }},
      {"Too many levels of symbolic links", [&] { ASSERT_EQ(symlink("a.ggf", lock.c_str()), 0); }},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(lock);
    c.Plant();
    const TProgramResult result = RunWthorize();
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Stderr, "wthorize: cannot create " + lock + ": " + c.Reason + "\n");
    EXPECT_EQ(Pair(), (TPair{OldDatabase, OldPlayers}));
  }
  std::filesystem::remove(lock);
}

TEST_F(CommitTest, AJournalThatNoRunOfThisUserWroteIsNotEnded) {
  ASSERT_EQ(mkdir(PathOf("elsewhere").c_str(), 0777), 0);
  char* resolved = realpath(Dir().c_str(), nullptr);
  const std::string dir = resolved ? resolved : Dir();
  std::free(resolved);
  const std::string victim = dir + "/elsewhere/victim";
  const auto journalOf = [](const std::string& temporary, const std::string& target) {
    struct stat info;
    EXPECT_EQ(stat(temporary.c_str(), &info), 0) << temporary;
    return "wthorize commit journal 1\n" + std::to_string(info.st_dev) + " " +
           std::to_string(info.st_ino) + " " + std::to_string(temporary.size()) + " " +
           std::to_string(target.size()) + "\n" + temporary + target + "\nend\n";
  };
  const auto expectNotEnded = [&](const TProgramResult& run) {
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Stderr, "wthorize: " + dir +
                              "/.wthorize.commit is not a commit journal of this user, so the "
                              "commit it tells of is not ended; nothing was changed\n");
    EXPECT_EQ(ReadFile("elsewhere/victim"), "precious");
    EXPECT_EQ(Pair(), (TPair{OldDatabase, OldPlayers}));
  };
  // This user's journal, but its "temporary file" is no replacement beside the victim.
  WriteFile("elsewhere/victim", "precious");
  WriteFile("planted.Ab3dE5.wthorize-tmp", "planted");
  WriteFile(".wthorize.commit", journalOf(dir + "/planted.Ab3dE5.wthorize-tmp", victim));
  const TProgramResult shaped = RunWthorize({"missing.ggf"});
  EXPECT_EQ(shaped.Stderr, "wthorize: missing.ggf: File not found\n");
  EXPECT_EQ(ReadFile("elsewhere/victim"), "precious");
  ExpectOldOutputsAndNoLeftovers({"elsewhere"});
  // A journal of the right shape behind a symbolic link, and one of another user.
  WriteFile("elsewhere/victim.Ab3dE5.wthorize-tmp", "planted");
  WriteFile("elsewhere/journal", journalOf(victim + ".Ab3dE5.wthorize-tmp", victim));
  ASSERT_EQ(symlink("elsewhere/journal", PathOf(".wthorize.commit").c_str()), 0);
  expectNotEnded(RunWthorize({"missing.ggf"}));
  unlink(PathOf(".wthorize.commit").c_str());
  if (geteuid() == 0) {
    WriteFile(".wthorize.commit", ReadFile("elsewhere/journal"));
    ASSERT_EQ(chown(PathOf(".wthorize.commit").c_str(), 65534, 65534), 0);
    expectNotEnded(RunWthorize({"missing.ggf"}));
  }
}

TEST_F(CommitTest, ASecondRunInTheDirectoryFailsAtOnceAndChangesNothing) {
  WriteFile("a.ggf", GameLine("a", "b"));
  // A killed run's temporary file, and a run that holds the lock (this test, by its process id).
  WriteFile("GGS_2002.wtb.Xy12ab.wthorize-tmp", "half a database");
  const int lock = open(PathOf(".wthorize.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const std::string pid = std::to_string(getpid()) + "\n";
  ASSERT_EQ(write(lock, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
  const TProgramResult refused = RunWthorize();
  EXPECT_EQ(refused.ExitStatus, 1);
  char* resolved = realpath(Dir().c_str(), nullptr);
  const std::string shown = resolved ? resolved : Dir();
  std::free(resolved);
  EXPECT_EQ(refused.Stderr, "wthorize: another wthorize run (process " + std::to_string(getpid()) +
                                ") is writing the outputs in " + shown + "; nothing was changed\n");
  EXPECT_EQ(refused.Stdout.find("Analysing"), std::string::npos) << refused.Stdout;
  EXPECT_EQ(ReadFile("GGS_2002.wtb.Xy12ab.wthorize-tmp"), "half a database");
  EXPECT_EQ(Pair(), (TPair{OldDatabase, OldPlayers}));
  close(lock);
  // Once nobody holds it, the next run takes the lock over and removes what the killed run left.
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  ExpectNewOutputsOfOneGame();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "a.ggf"}));
}

TEST_F(CommitTest, OutputsThatAreOneFileAreRefused) {
  const struct {
    const char* Name;
    void (*Setup)(const CommitTest&);
  } cases[] = {
      {"a link to the other output",
       [](const CommitTest& t) {
         unlink(t.PathOf("GGS.JOU").c_str());
         EXPECT_EQ(symlink("GGS_2002.wtb", t.PathOf("GGS.JOU").c_str()), 0);
       }},
      {"links to one file",
       [](const CommitTest& t) {
         t.WriteFile("store", OldDatabase);
         for (const char* name : {"GGS.JOU", "GGS_2002.wtb"}) {
           unlink(t.PathOf(name).c_str());
           EXPECT_EQ(symlink("store", t.PathOf(name).c_str()), 0);
         }
       }},
      {"links to one file that is not there yet",
       [](const CommitTest& t) {
         for (const char* name : {"GGS.JOU", "GGS_2002.wtb"}) {
           unlink(t.PathOf(name).c_str());
           EXPECT_EQ(symlink("store", t.PathOf(name).c_str()), 0);
         }
       }},
      {"hard links",
       [](const CommitTest& t) {
         unlink(t.PathOf("GGS.JOU").c_str());
         EXPECT_EQ(link(t.PathOf("GGS_2002.wtb").c_str(), t.PathOf("GGS.JOU").c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Dir());
    std::filesystem::create_directory(Dir());
    WriteFile("a.ggf", GameLine("a", "b"));
    RestoreOldPair();
    c.Setup(*this);
    const std::vector<std::string> before = Entries();
    const TPair pair{
        std::filesystem::exists(PathOf("GGS_2002.wtb")) ? ReadFile("GGS_2002.wtb") : "", ""};
    const TProgramResult result = RunWthorize();
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Stderr,
              "wthorize: GGS.JOU and GGS_2002.wtb are the same file, which cannot hold both "
              "outputs; nothing was changed\n");
    EXPECT_EQ(result.Stdout,
              "Input/output failure in the conversion run while creating \"GGS.JOU\".\r\n"
              "It is the same file as \"GGS_2002.wtb\".\r\n");
    EXPECT_EQ(Entries(), before);
    if (!pair.Database.empty()) {
      EXPECT_EQ(ReadFile("GGS_2002.wtb"), pair.Database);
    }
  }
}

// An output named by links that lead round in a loop is no file to replace: the run fails and
// every link of the loop stays a link.
TEST_F(CommitTest, AnOutputThatIsALoopOfLinksIsRefused) {
  WriteFile("a.ggf", GameLine("a", "b"));
  unlink(PathOf("GGS_2002.wtb").c_str());
  ASSERT_EQ(symlink("loop1", PathOf("GGS_2002.wtb").c_str()), 0);
  ASSERT_EQ(symlink("loop2", PathOf("loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", PathOf("loop2").c_str()), 0);
  const std::vector<std::string> before = Entries();
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stderr,
            "wthorize: cannot create GGS_2002.wtb: Too many levels of symbolic links\n");
  EXPECT_EQ(Entries(), before);
  for (const char* name : {"GGS_2002.wtb", "loop1", "loop2"}) {
    struct stat info;
    EXPECT_TRUE(lstat(PathOf(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) << name;
  }
}

// In a sticky directory that everyone may write (/tmp), another user's link is not followed,
// as the kernel's fs.protected_symlinks would not: it could name any file for the run to replace.
TEST_F(CommitTest, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  WriteFile("a.ggf", GameLine("a", "b"));
  ASSERT_EQ(mkdir(PathOf("elsewhere").c_str(), 0755), 0);
  WriteFile("elsewhere/victim", "precious");
  unlink(PathOf("GGS_2002.wtb").c_str());
  ASSERT_EQ(symlink("elsewhere/victim", PathOf("GGS_2002.wtb").c_str()), 0);
  ASSERT_EQ(lchown(PathOf("GGS_2002.wtb").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(Dir().c_str(), 01777), 0);
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stderr, "wthorize: cannot create GGS_2002.wtb: Permission denied\n");
  EXPECT_EQ(ReadFile("elsewhere/victim"), "precious");
  EXPECT_EQ(ReadFile("GGS.JOU"), OldPlayers);
  // The user's own link there is followed.
  ASSERT_EQ(lchown(PathOf("GGS_2002.wtb").c_str(), geteuid(), getegid()), 0);
  EXPECT_EQ(RunWthorize().ExitStatus, 0);
  EXPECT_EQ(ReadFile("elsewhere/victim").size(), 16u + 68u);
  ASSERT_EQ(chmod(Dir().c_str(), 0755), 0);
}

// The replacement is private while it is written, and takes the mode (and, where allowed, the
// owner) of the file it replaces; a new output gets the mode of a file created anew.
TEST_F(CommitTest, ReplacementsArePrivateUntilTheyAreCommitted) {
  WriteFile("a.ggf", GameLine("a", "b"));
  chmod(PathOf("GGS_2002.wtb").c_str(), 0640);
  // Root may give the replacement another owner: the one of the file it replaces.
  const bool owned = geteuid() == 0 && chown(PathOf("GGS_2002.wtb").c_str(), 65534, 65534) == 0;
  unlink(PathOf("GGS.JOU").c_str());
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(Dir().c_str()), 0);
  const mode_t mask = umask(027);
  std::vector<mode_t> whileWritten;
  wthorize::TRunOptions options;
  options.Hooks.AfterAnalysisLines = [&] {
    for (const std::string& name : Entries()) {
      struct stat info;
      if (name.find(".wthorize-tmp") != std::string::npos && stat(name.c_str(), &info) == 0)
        whileWritten.push_back(info.st_mode & 07777);
    }
  };
  std::string report;
  wthorize::CaptureConsole(&report);
  wthorize::TInput input;
  input.Name = "a.ggf";
  EXPECT_NO_THROW(wthorize::RunConversion(std::vector<wthorize::TInput>{input}, {}, options));
  wthorize::CaptureConsole(nullptr);
  umask(mask);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(whileWritten, std::vector<mode_t>{0600});
  struct stat info;
  ASSERT_EQ(stat(PathOf("GGS_2002.wtb").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (owned) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
  ASSERT_EQ(stat(PathOf("GGS.JOU").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // 0666 without the umask's 027
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "a.ggf"}));
}

// Starts the converter with `args` in `dir`, waits for its first report line, calls `then` with
// its process id (which signals it, say) and collects how it ended. With `stopReading`,
// standard output is not read after that line until `then` returned: a run whose report fills
// the pipe waits there meanwhile.
TProgramResult RunPastItsFirstLine(const std::string& dir, const std::vector<std::string>& args,
                                   const std::function<void(pid_t)>& then, bool stopReading) {
  TProgramResult result;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(WTHORIZE_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(WTHORIZE_BINARY, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  char byte;
  while (read(out[0], &byte, 1) == 1) {
    result.Stdout += byte;
    if (byte == '\n') break;
  }
  if (stopReading) usleep(300000);  // long enough for the report to fill the pipe
  then(child);
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    result.Stdout.append(buffer, static_cast<size_t>(n));
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
    result.Stderr.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status) + 1000;
  return result;
}

TEST_F(OutputsTest, StopSignalsEndTheRunAsAFailure) {
  // Long enough to be at work when the signal comes: the analysis of 60,000 games.
  std::string many;
  for (int i = 0; i < 60000; ++i) many += GameLine(Numbered('a', i % 500), "b");
  WriteFile("big.ggf", many);
  const struct {
    int Signal;
    const char* Name;
    std::vector<std::string> Args;
  } cases[] = {
      {SIGINT, "SIGINT", {"-j", "1"}},
      {SIGTERM, "SIGTERM", {"-j", "4"}},
      {SIGHUP, "SIGHUP", {"--progress"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProgramResult result = RunPastItsFirstLine(
        Dir(), c.Args, [&](pid_t run) { kill(run, c.Signal); }, false);
    EXPECT_EQ(result.ExitStatus, 128 + c.Signal);
    const std::string line =
        "wthorize: stopped by "s + c.Name + "; the outputs were left as they were\n";
    ASSERT_GE(result.Stderr.size(), line.size());
    EXPECT_EQ(result.Stderr.substr(result.Stderr.size() - line.size()), line);
    // The progress line, where it was drawn, is cleared before.
    if (result.Stderr.size() > line.size()) {
      EXPECT_EQ(result.Stderr.substr(result.Stderr.size() - line.size() - 4, 4), "\r\x1b[K");
    }
    EXPECT_EQ(result.Stdout, "Analysing GGS databases (8x8 standard)\r\n");
    ExpectOldOutputsAndNoLeftovers({"big.ggf"});
  }
  // A run blocked on a standard output that nobody reads is stopped too.
  unlink(PathOf("big.ggf").c_str());
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    names.push_back(Numbered('f', i).append("-a-file-with-a-rather-long-name.ggf"));
    WriteFile(names.back(), GameLine("a", "b"));
  }
  const TProgramResult blocked = RunPastItsFirstLine(
      Dir(), {"-j", "1"}, [](pid_t run) { kill(run, SIGTERM); }, true);
  EXPECT_EQ(blocked.ExitStatus, 128 + SIGTERM);
  EXPECT_EQ(blocked.Stderr, "wthorize: stopped by SIGTERM; the outputs were left as they were\n");
  ExpectOldOutputsAndNoLeftovers(names);
}

// Two runs at once in one directory: the second fails at once naming the first, which goes on
// undisturbed to its own complete outputs. The first holds its lock while it waits for its
// reader: its report of many files fills the pipe.
TEST_F(OutputsTest, TwoRunsAtOnce) {
  for (int i = 0; i < 1500; ++i)
    WriteFile(Numbered('f', i).append("-a-file-with-a-rather-long-name.ggf"), GameLine("a", "b"));
  TProgramResult second;
  pid_t first = 0;
  const TProgramResult result = RunPastItsFirstLine(
      Dir(), {},
      [&](pid_t run) {
        first = run;
        second = RunWthorize();
      },
      true);
  EXPECT_EQ(second.ExitStatus, 1);
  EXPECT_NE(second.Stderr.find("wthorize: another wthorize run (process " + std::to_string(first) +
                               ") is writing the outputs in "),
            std::string::npos)
      << second.Stderr;
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  EXPECT_NE(result.Stdout.find("1500 of games have been exported\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("GGS_2002.wtb").size(), 16u + 1500 * 68u);
  EXPECT_EQ(Entries().size(), 1502u);  // the inputs and the outputs alone
}

}  // namespace
