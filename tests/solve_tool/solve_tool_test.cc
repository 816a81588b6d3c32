// wthor-solve run for real in a fresh directory: the listing and the JSON of a file of
// positions, bad lines and missing files among good ones, standard input, several jobs, the
// command line's texts and mistakes.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "solve/position_text.h"
#include "support/endgame_reference.h"
#include "support/random_game.h"

namespace {

using namespace wthorize;

// File names reach the program bare, as in Solve({"endgames.txt"}), so these tests rely on it
// running in the directory that WriteFile writes to.
class SolveToolTest : public TempDirTest {
 protected:
  TProgramResult Solve(const std::vector<std::string>& args, const TRunSetup& setup = {}) const {
    return Run(WTHOR_SOLVE_BINARY, args, setup);
  }
};

// The times, and with `nodes` the node counts, as "T" and "N": they are the machine's and the
// search's, not the program's interface.
std::string Masked(std::string text, bool nodes = true) {
  // Only numbers with a decimal point match, so "0.25 s" becomes "T s" and "3.10 million nodes/s"
  // becomes "T million nodes/s". The listing's times and rate are therefore pinned to a decimal
  // format.
  text = std::regex_replace(text, std::regex(R"([0-9]+\.[0-9]+ (s|million))"), "T $1");
  text = std::regex_replace(text, std::regex(R"("seconds": [0-9]+\.[0-9]+)"), "\"seconds\": T");
  // SeveralJobsGiveTheSameListing passes false here, to compare the node counts themselves.
  if (nodes) {
    text = std::regex_replace(text, std::regex(R"([0-9]+ nodes)"), "N nodes");
    text = std::regex_replace(text, std::regex(R"("nodes": [0-9]+)"), "\"nodes\": N");
  }
  return text;
}

// Squares run along the rows from a1. X at a1 and O at b1: playing c1 flips the last O, leaving 3
// discs to 0, and the 61 empty squares go to the winner, so 3 + 61 = 64.
const std::string WipeOut = "XO" + std::string(62, '-') + " X";
// The colours swapped: X cannot bracket the O in the corner and must pass, then O wipes X out at
// c1, for -64.
const std::string MustPass = "OX" + std::string(62, '-') + " X";
// Neither side can bracket anything, so the game has ended. O, to move, has 1 disc against 2, and
// the 61 empty squares count for X: 1 - 2 - 61 = -62.
const std::string GameOver = "XX" + std::string(61, '-') + "O O";
// The empty squares are e1 and f1, and X may legally play either, so here the best move is a real
// choice and not the only one.
const std::string Sacrifice = "XXXO--XXXXOXXOOOOOXXXOOXOXXXXOOXOXOXOXOOOXXOXOXXOXXOOOXXXXOOXXOO X";

TEST_F(SolveToolTest, ListsEveryPositionInOrderAndReportsBadLines) {
  WriteFile("endgames.txt", "; four positions and two mistakes\n" + WipeOut + " ; wipe-out\r\n" +
                                "\n" + MustPass + "\n" + std::string(63, '-') + " X\n" +
                                GameOver + "\n" + Sacrifice + ";e1 first\n" +
                                std::string(64, '-') + " Q\n");
  const TProgramResult result = Solve({"endgames.txt"});
  // One bad line is enough for status 1, although the four good positions are still solved and
  // totalled.
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(Masked(result.Stdout),
            "endgames.txt:2: X to move, score +64, best c1, N nodes, T s ; wipe-out\n"
            "endgames.txt:4: X to move, score -64, best pass, N nodes, T s\n"
            "endgames.txt:6: O to move, score -62, best none, N nodes, T s\n"
            "endgames.txt:7: X to move, score +2, best e1, N nodes, T s ; e1 first\n"
            "total: 4 positions, N nodes, T s, T million nodes/s\n");
  EXPECT_EQ(result.Stderr,
            "wthor-solve: endgames.txt:5: the board has 63 squares, not 64\n"
            "wthor-solve: endgames.txt:8: the side to move is 'Q', not X or O\n");
}

TEST_F(SolveToolTest, JsonForScripts) {
  WriteFile("a.txt", WipeOut + "\n" + MustPass + " ; \"quoted\\\" \033\n");
  const TProgramResult result = Solve({"--json", "a.txt"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  // There is no total line, which would break the array, and a position without a comment gets no
  // "comment" key. The empties are those before the best move is played.
  EXPECT_EQ(Masked(result.Stdout),
            "[\n"
            "{\"file\": \"a.txt\", \"line\": 1, \"position\": \"" + WipeOut +
                "\", \"empties\": 62, \"mover\": \"X\", \"score\": 64, \"best\": \"c1\", "
                "\"nodes\": N, \"seconds\": T},\n"
                "{\"file\": \"a.txt\", \"line\": 2, \"position\": \"" + MustPass +
                "\", \"empties\": 62, \"mover\": \"X\", \"score\": -64, \"best\": \"pass\", "
                "\"nodes\": N, \"seconds\": T, \"comment\": \"\\\"quoted\\\\\\\" \\u001b\"}\n"
                "]\n");
  EXPECT_EQ(result.Stderr, "");

  // A file without positions must still give a valid JSON document, so the brackets are printed
  // with nothing between them.
  WriteFile("empty.txt", "; nothing\n");
  EXPECT_EQ(Solve({"--json", "empty.txt"}).Stdout, "[]\n");
}

TEST_F(SolveToolTest, StandardInputAndMissingFiles) {
  TRunSetup setup;
  setup.Stdin = WipeOut + "\n";
  // Without file arguments the program reads standard input, which the listing calls "-". The
  // total says "1 position", in the singular.
  TProgramResult result = Solve({}, setup);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(Masked(result.Stdout),
            "-:1: X to move, score +64, best c1, N nodes, T s\n"
            "total: 1 position, N nodes, T s, T million nodes/s\n");

  // The files that can be read are solved, in the order named; the others are reported there.
  WriteFile("b.txt", GameOver + "\n");
  // The missing file comes first to show that a failure does not stop the files after it; "-"
  // among the names stands for standard input. The escape byte in the name must reach the terminal
  // as the four characters \033.
  result = Solve({"missing\033.txt", "-", "b.txt"}, setup);
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stderr, "wthor-solve: missing\\033.txt: cannot open: No such file or directory\n");
  EXPECT_EQ(Masked(result.Stdout),
            "-:1: X to move, score +64, best c1, N nodes, T s\n"
            "b.txt:1: O to move, score -62, best none, N nodes, T s\n"
            "total: 2 positions, N nodes, T s, T million nodes/s\n");
}

// Several jobs print the same lines in the same order, nodes and best moves included: a solve
// never depends on what its thread solved before.
TEST_F(SolveToolTest, SeveralJobsGiveTheSameListing) {
  // A fixed seed gives the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(17);
  std::string positions;
  for (int i = 0; i < 40; ++i) {
    // From 8 to 14 empties, in turn, so that neighbouring positions differ in how long they take
    // to solve.
    const int empties = 8 + i % 7;
    // A full game places 60 discs after the four of the start, so stopping after 60 - empties
    // moves leaves that many squares open: 52 moves for 8.
    const TPlayedGame game = PlayRandomGame(
        StandardStart, TSide::Black, [&](size_t n) { return random() % n; }, 60 - empties);
    // Black starts, so an even number of plies puts Black on move.
    const TSide mover = game.Plies.size() % 2 == 0 ? TSide::Black : TSide::White;
    // TPosition takes the mover's discs first, hence the swap below when White is to move.
    const uint64_t black = DiscsOf(game.Final, Black), white = DiscsOf(game.Final, White);
    positions += PositionText(mover == TSide::Black ? TPosition{black, white}
                                                    : TPosition{white, black},
                              mover) +
                 "\n";
    if (i == 20) positions += "bad line\n";
  }
  WriteFile("many.txt", positions);
  // The run without -j is the reference that the runs with several jobs must match.
  const TProgramResult one = Solve({"many.txt"});
  EXPECT_EQ(one.ExitStatus, 1);
  EXPECT_EQ(one.Stderr, "wthor-solve: many.txt:22: the board has 3 squares, not 64\n");
  for (const char* jobs : {"2", "7"}) {
    const TProgramResult several = Solve({"-j", jobs, "many.txt"});
    EXPECT_EQ(several.ExitStatus, 1);
    EXPECT_EQ(several.Stderr, one.Stderr);
    // Only the times are masked, so a node count that varied with the number of jobs would fail
    // here.
    EXPECT_EQ(Masked(several.Stdout, false), Masked(one.Stdout, false)) << "-j " << jobs;
  }
}

// The merge itself is tested with the caches of real runs (theoretical_test); here its failures.
TEST_F(SolveToolTest, MergeOfCachesThatCannotBeRead) {
  WriteFile("junk.db", "not a database, not at all; " + std::string(600, 'x'));
  TProgramResult result = Solve({"--merge", "all.db", "missing.db"});
  EXPECT_EQ(result.ExitStatus, 1);
  // The text after the second colon is SQLite's own message.
  EXPECT_EQ(result.Stderr,
            "wthor-solve: the solve cache \"missing.db\": Cannot open it: unable to open database "
            "file\n");
  result = Solve({"--merge", "all.db", "junk.db"});
  EXPECT_EQ(result.ExitStatus, 1);
  // rfind with position 0 tests for a prefix: the message must name the input at fault, while the
  // reason after it is left open.
  EXPECT_EQ(result.Stderr.rfind("wthor-solve: the solve cache \"junk.db\": ", 0), 0u)
      << result.Stderr;
}

TEST_F(SolveToolTest, HelpAndVersion) {
  const TProgramResult help = Solve({"--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_EQ(help.Stdout.rfind("Usage: wthor-solve [OPTION]... [FILE]...\n", 0), 0u);
  EXPECT_NE(help.Stdout.find("\n  -j, --jobs=N      solve N positions at once"), std::string::npos);
  EXPECT_NE(help.Stdout.find("\n  -h, --help        display this help and exit\n"
                             "      --version     output version information and exit\n"),
            std::string::npos);
  EXPECT_TRUE(help.Stdout.ends_with("\nReport bugs to: the wthorize project's issue tracker.\n"));
  std::istringstream lines(help.Stdout);
  // Each line has to fit a terminal of 80 columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(Solve({"-h"}).Stdout, help.Stdout);

  const TProgramResult version = Solve({"--version"});
  EXPECT_EQ(version.ExitStatus, 0);
  EXPECT_TRUE(std::regex_match(version.Stdout,
                               std::regex("wthor-solve \\(wthorize\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                          "Copyright \\(C\\) 2026 the wthorize developers\\.\n"
                                          "License MIT: see the LICENSE file that comes with "
                                          "this program\\.\n"
                                          "This is free software: you are free to change and "
                                          "redistribute it\\.\n"
                                          "There is NO WARRANTY, to the extent permitted by "
                                          "law\\.\n")))
      << version.Stdout;
}

TEST_F(SolveToolTest, WrongCommandLines) {
  // Mistakes in the command line end with status 2, unlike the status 1 of inputs that fail. 0 and
  // 1025 lie just outside the accepted range of jobs, "--j" is a prefix of two options, and
  // control bytes in an argument are echoed in octal. Messages about a bad job count say '--jobs'
  // even when -j was given.
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"--foo"}, "unrecognized option '--foo'"},
      {{"-q"}, "invalid option -- 'q'"},
      {{"--json=yes"}, "option '--json' doesn't allow an argument"},
      {{"--jobs"}, "option '--jobs' requires an argument"},
      {{"-j"}, "option requires an argument -- 'j'"},
      {{"--j"}, "option '--j' is ambiguous; possibilities: '--jobs' '--json'"},
      {{"-j", "0"}, "option '--jobs' needs a number from 1 to 1024, not '0'"},
      {{"--jobs=1025"}, "option '--jobs' needs a number from 1 to 1024, not '1025'"},
      {{"-j", "2\033"}, "option '--jobs' needs a number from 1 to 1024, not '2\\033'"},
      {{"--\007bell"}, "unrecognized option '--\\007bell'"},
      {{"--merge", "all.db"}, "option '--merge' needs the output cache and at least one input cache"},
      {{"--merge", "--json", "all.db", "a.db"}, "option '--merge' cannot go with '--json'"},
  };
  for (const auto& entry : cases) {
    const TProgramResult result = Solve(entry.Args);
    EXPECT_EQ(result.ExitStatus, 2) << entry.Message;
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(result.Stderr, std::string("wthor-solve: ") + entry.Message +
                                 "\nTry 'wthor-solve --help' for more information.\n");
  }
}

}  // namespace
