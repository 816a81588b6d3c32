// Theoretical scores: the position a game is solved from, the keys and shards positions are kept
// under, and the converter end to end — every record's theoretical byte against a plain minimax
// of the same position, the same bytes for every number of jobs and with a solve cache, and the
// positions solved in shards by separate processes and merged giving the database of one run.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <bit>
#include <chrono>
#include <random>
#include <thread>

#include "cli/usage_failure.h"
#include "ggf/game_reading.h"
#include "othello/board.h"
#include "run/game_scores.h"
#include "run/options.h"
#include "run/position_key.h"
#include "run_fixture.h"
#include "solve/endgame.h"
#include "support/endgame_reference.h"
#include "support/random_game.h"
#include "support/squares.h"
#include "wthor/layout.h"

extern char** environ;

namespace wthorize {
namespace {

using namespace std::string_literals;

constexpr size_t HeaderDepth = 14;

constexpr const char* StandardRows =
    "-------- -------- -------- ---O*--- ---*O--- -------- -------- --------";

// A game of the random player as GGF: its moves, passes written as PA.
std::string GgfOf(const TPlayedGame& game, int number) {
  std::string text = "(;GM[Othello]PB[black" + std::to_string(number % 7) + "]PW[white" +
                     std::to_string(number % 5) + "]TY[8]BO[8 " + StandardRows + " *]";
  for (const TPly& ply : game.Plies)
    text += (ply.Mover == TSide::Black ? "B[" : "W[") +
            (ply.Square == PassSquare ? "PA"s : SquareText(ply.Square)) + "]";
  return text + ";)\n";
}

int EmptiesOf(const TBoard& board) {
  int empty = 0;
  for (int square = 11; square <= 88; ++square) empty += board[size_t(square)] == Empty;
  return empty;
}

// The theoretical byte by the plain rules: the game replayed ply by ply on the 10x10 board up to
// the first position with at most `depth` empty squares, solved by minimax for the side whose
// turn it was there.
uint8_t ReferenceTheoretical(const TPlayedGame& game, int depth) {
  TBoard board = StandardStart;
  TSide mover = TSide::Black;
  for (const TPly& ply : game.Plies) {
    if (EmptiesOf(board) <= depth) break;
    mover = OtherSide(ply.Mover);
    if (ply.Square == PassSquare) continue;
    PlayMove(board, CellOf(ply.Mover), Opponent(CellOf(ply.Mover)), ply.Square);
  }
  const int score = ReferenceScore(board, mover);
  return static_cast<uint8_t>((64 + (mover == TSide::Black ? score : -score)) / 2);
}

// Black wipes White out with 51 squares empty: all of them go to Black.
const std::string WipeoutGame = "(;GM[Othello]PB[black0]PW[white0]TY[8]BO[8 "s + StandardRows +
                                " *]B[d3]W[c3]B[b3]W[d2]B[e1]W[d6]B[d7]W[e3]B[f4];)\n";

TEST(GameScores, StandardRuleGivesTheEmptiesToTheWinner) {
  const struct {
    int Black, White, Empty, Score;
  } cases[] = {{13, 0, 51, 64}, {0, 13, 51, 0}, {20, 30, 14, 20}, {30, 20, 14, 44},
               {30, 30, 4, 32}, {32, 32, 0, 32}, {27, 27, 10, 32}};
  for (const auto& c : cases)
    EXPECT_EQ(StandardBlackScore(c.Black, c.White, c.Empty), c.Score)
        << c.Black << "-" << c.White << " with " << c.Empty << " empty";
}

TEST(GameScores, PositionAtTheDepthWithTheSideAsTheGameHadIt) {
  const std::string game = WipeoutGame.substr(2, WipeoutGame.size() - 5);
  const struct {
    int Depth;
    int Moves;  // played before the position
    TSide Mover;
  } cases[] = {
      {59, 1, TSide::White},  // after d3
      {55, 5, TSide::White},  // after e1
      {52, 8, TSide::Black},  // after e3
      {51, 9, TSide::White},  // the final position
      {30, 9, TSide::White},  // the game ended with more empty squares: its final position
  };
  const TGameRead read = ReadGame(game);
  ASSERT_TRUE(read.Replay.Complete);
  EXPECT_EQ(read.ToF5, TSymmetry::ReflectA8H1);  // the moves stay as played
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Depth));
    TBoard board = StandardStart;
    TSide side = TSide::Black;
    const std::vector<TSquare> moves = MovesOf("d3c3b3d2e1d6d7e3f4");
    for (size_t move = 0; move < size_t(c.Moves); ++move) {
      PlayMove(board, CellOf(side), Opponent(CellOf(side)), moves[move]);
      side = OtherSide(side);
    }
    const TGameScores scores = ScoresOfGame(read, c.Depth);
    ASSERT_TRUE(scores.Solvable);
    EXPECT_EQ(scores.Mover, c.Mover);
    EXPECT_EQ(scores.StandardBlack, 64);
    uint64_t mover = 0, opponent = 0;
    for (int bit = 0; bit < 64; ++bit) {
      const TCell cell = board[size_t(10 * (bit / 8 + 1) + bit % 8 + 1)];
      if (cell == CellOf(c.Mover)) mover |= uint64_t{1} << bit;
      if (cell == CellOf(OtherSide(c.Mover))) opponent |= uint64_t{1} << bit;
    }
    EXPECT_EQ(scores.Position.Mover, mover);
    EXPECT_EQ(scores.Position.Opponent, opponent);
  }
  // A pass tag after the move: White was to move there, and passed.
  const TGameRead passed = ReadGame(
      "GM[Othello]TY[8]BO[8 *O------ -------- -------- -------- -------- -------- -------- "
      "-------- O]W[PA]B[c1]");
  const TGameScores afterPass = ScoresOfGame(passed, 61);
  EXPECT_EQ(afterPass.Mover, TSide::White);
  EXPECT_EQ(afterPass.Position.Mover, 0u);  // White was wiped out by c1
  EXPECT_EQ(afterPass.Position.Opponent, 0x7u);
  // The start has no more empty squares than the depth: the start itself, its side to move.
  const TGameScores start = ScoresOfGame(passed, 62);
  EXPECT_EQ(start.Mover, TSide::White);
  EXPECT_EQ(start.Position.Mover, 0x2u);
  EXPECT_EQ(start.Position.Opponent, 0x1u);
  // A square that is neither empty nor a disc: nothing the solver can play.
  const TGameRead odd = ReadGame("GM[Othello]TY[8]BO[8 x------- -------- -------- ---O*--- "
                                 "---*O--- -------- -------- -------- *]B[d3]");
  EXPECT_FALSE(ScoresOfGame(odd, 20).Solvable);
}

TEST(PositionKey, SymmetriesMoveEverySquareAsTheBoard) {
  for (unsigned symmetry = 0; symmetry < 8; ++symmetry)
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        int r = row, c = column;
        if (symmetry & 1) c = 7 - c;
        if (symmetry & 2) r = 7 - r;
        if (symmetry & 4) std::swap(r, c);
        EXPECT_EQ(SymmetricBits(uint64_t{1} << (8 * row + column), symmetry),
                  uint64_t{1} << (8 * r + c))
            << symmetry << " " << row << " " << column;
      }
}

TEST(PositionKey, EveryImageHasOneKeyAndOneShard) {
  std::mt19937_64 random(20);
  std::vector<size_t> perShard(4);
  for (int i = 0; i < 2000; ++i) {
    const uint64_t taken = random(), side = random();
    const TPosition position{taken & side, taken & ~side};
    const TCacheKey key = CanonicalKey(position);
    for (unsigned symmetry = 0; symmetry < 8; ++symmetry) {
      const TPosition image{SymmetricBits(position.Mover, symmetry),
                            SymmetricBits(position.Opponent, symmetry)};
      ASSERT_EQ(CanonicalKey(image), key);
    }
    ++perShard[ShardOf(key, 4)];
  }
  for (const size_t count : perShard) EXPECT_NEAR(double(count), 500.0, 100.0);
  // The split is part of the cache's meaning: parts made by other versions must agree.
  EXPECT_EQ(ShardOf({0x0000000810000000u, 0x0000001008000000u}, 4), 0u);
  EXPECT_EQ(ShardOf({1, 2}, 1000), 110u);
}

TEST(Options, TheSolveOptionsAndWhatTheyNeed) {
  const struct {
    std::vector<std::string> Args;
    const char* Error;  // "" when it parses
  } cases[] = {
      {{"--theoretical", "20"}, ""},
      {{"--theoretical=1", "--empties-to-winner"}, ""},
      {{"--theoretical", "24", "--solve-only", "--shard", "3/4", "--solve-cache", "p.db"}, ""},
      {{"--empties-to-winner"}, ""},
      {{"--theoretical", "0"}, "option '--theoretical' needs a depth from 1 to 30, not '0'"},
      {{"--theoretical", "31"}, "option '--theoretical' needs a depth from 1 to 30, not '31'"},
      {{"--theoretical", "2x"}, "option '--theoretical' needs a depth from 1 to 30, not '2x'"},
      {{"--solve-only", "--theoretical", "2"},
       "option '--solve-only' needs '--theoretical' and '--solve-cache'"},
      {{"--theoretical", "2", "--shard", "1/2"}, "option '--shard' needs '--solve-only'"},
      {{"--solve-cache", "c.db"}, "option '--solve-cache' needs '--theoretical'"},
      {{"--theoretical", "2", "--solve-cache", ""},
       "option '--solve-cache' needs a file, not an empty name"},
  };
  for (const auto& c : cases) {
    std::string error;
    try {
      ParseCommandLine(c.Args);
    } catch (const cli::UsageFailure& failure) {
      error = failure.Message;
    }
    EXPECT_EQ(error, c.Error) << c.Args[0];
  }
  for (const char* bad : {"0/4", "5/4", "1/0", "1", "/4", "1/", "a/b", "1/4/4", "1/1000001"}) {
    uint32_t shard = 9, shards = 9;
    EXPECT_FALSE(ParseShard(bad, shard, shards)) << bad;
  }
  uint32_t shard = 0, shards = 0;
  ASSERT_TRUE(ParseShard("4/4", shard, shards));
  EXPECT_EQ(shard, 3u);
  EXPECT_EQ(shards, 4u);
}

class TheoreticalRun : public TempDirTest {
 protected:
  static constexpr int Depth = 10;

  void SetUp() override {
    TempDirTest::SetUp();
    std::mt19937 random(7);
    const TChooseMove choose = [&](size_t count) { return random() % count; };
    std::string archive = WipeoutGame;
    Expected.push_back(64);
    bool passNearTheEnd = false;
    for (int number = 1; Games.size() < 30; ++number) {
      const TPlayedGame game = PlayRandomGame(StandardStart, TSide::Black, choose);
      Games.push_back(game);
      archive += GgfOf(game, number);
      Expected.push_back(ReferenceTheoretical(game, Depth));
      for (size_t ply = game.Plies.size() > 12 ? game.Plies.size() - 12 : 0;
           ply < game.Plies.size(); ++ply)
        passNearTheEnd = passNearTheEnd || game.Plies[ply].Square == PassSquare;
    }
    ASSERT_TRUE(passNearTheEnd) << "the games hold no pass where they are solved";
    WriteFile("games.ggf", archive);
  }

  // The database of a run with `args` (the run must succeed).
  std::string Database(const std::vector<std::string>& args) {
    const TProgramResult result = RunWthorize(args);
    EXPECT_EQ(result.ExitStatus, 0) << result.Stdout << result.Stderr;
    return ReadFile("GGS_2002.wtb");
  }

  std::vector<TPlayedGame> Games;
  std::vector<uint8_t> Expected;  // the theoretical byte of each record, in input order
};

TEST_F(TheoreticalRun, EveryRecordAgainstPlainMinimaxForEveryJobs) {
  const std::string bare = Database({});
  const std::string bareReport = RunWthorize().Stdout;
  const std::string players = ReadFile("GGS.JOU");
  const std::string solved = Database({"--theoretical", std::to_string(Depth), "-j", "1"});
  ASSERT_EQ(solved.size(), 16 + 68 * Expected.size());
  EXPECT_EQ(RunWthorize({"--theoretical", std::to_string(Depth)}).Stdout, bareReport);
  EXPECT_EQ(ReadFile("GGS.JOU"), players);
  // The bare run's bytes but for the header's depth and each record's theoretical byte.
  std::string expected = bare;
  expected[HeaderDepth] = char(Depth);
  for (size_t i = 0; i < Expected.size(); ++i)
    expected[16 + 68 * i + RecordTheoreticalScore] = char(Expected[i]);
  EXPECT_EQ(Hex(solved), Hex(expected));
  for (const char* jobs : {"2", "4", "7"})
    EXPECT_EQ(Database({"--theoretical", std::to_string(Depth), "-j", jobs}), solved) << jobs;
  // Solved into a cache, then every position found there.
  EXPECT_EQ(Database({"--theoretical", std::to_string(Depth), "--solve-cache", "c.db"}), solved);
  EXPECT_EQ(Database({"-j", "3", "--theoretical", std::to_string(Depth), "--solve-cache", "c.db"}),
            solved);
  // The whole report of --solve-only; with -k an input that cannot be read is passed over.
  const TProgramResult again =
      RunWthorize({"--theoretical", std::to_string(Depth), "--solve-only", "--solve-cache",
                   "c.db", "-k", "games.ggf", "missing.ggf"});
  EXPECT_EQ(again.ExitStatus, 3);
  EXPECT_EQ(again.Stdout, "Solving the positions at 10 empty squares of shard 1 of 1 into c.db\r\n"
                          "     Solved GGS Database (games.ggf): " +
                              std::to_string(Expected.size()) +
                              " positions\r\n"
                              "     Solved GGS Database (missing.ggf): 0 positions\r\n" +
                              std::to_string(Expected.size()) +
                              " positions of shard 1 of 1: 0 solved, " +
                              std::to_string(Expected.size()) + " found in the solve cache\r\n");
  EXPECT_EQ(again.Stderr,
            "wthorize: missing.ggf: passed over this input, which cannot be opened: File not "
            "found\n");
}

TEST_F(TheoreticalRun, EmptiesToTheWinner) {
  const std::string bare = Database({});
  const std::string winner = Database({"--empties-to-winner"});
  std::string expected = bare;
  // The wipe-out ended with 51 empty squares, some of the random games with a few.
  expected[16 + RecordBlackScore] = expected[16 + RecordTheoreticalScore] = char(64);
  int withEmpties = 0;
  for (size_t i = 0; i < Games.size(); ++i) {
    const int score = ReferenceFinalScore(Games[i].Final, TSide::Black);
    withEmpties += EmptiesOf(Games[i].Final) > 0;
    expected[16 + 68 * (i + 1) + RecordBlackScore] =
        expected[16 + 68 * (i + 1) + RecordTheoreticalScore] = char((64 + score) / 2);
  }
  EXPECT_GT(withEmpties, 0);
  EXPECT_EQ(Hex(winner), Hex(expected));
  const std::string both = Database({"--empties-to-winner", "--theoretical", "1"});
  EXPECT_EQ(both[16 + RecordBlackScore], char(64));
  EXPECT_EQ(both[HeaderDepth], char(1));
}

// Many small inputs: the solving window runs on across their ends, and still the records, the
// report and the solve-only lines come in input order, the same for every number of jobs.
TEST_F(TheoreticalRun, ManyInputsGiveTheRecordsOfOneInput) {
  const std::string depth = std::to_string(Depth);
  const std::string single = Database({"--theoretical", depth, "games.ggf"});
  std::vector<std::string> names;
  std::string archive = ReadFile("games.ggf");
  for (size_t at = 0; at < archive.size();) {
    const size_t end = archive.find(";)\n", at) + 3;
    names.push_back("g" + std::to_string(100 + names.size()) + ".ggf");
    WriteFile(names.back(), archive.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(names.size(), Expected.size());
  const TProgramResult bare = RunWthorize(names);
  for (const char* jobs : {"1", "3", "8"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> args{"--theoretical", depth, "-j", jobs};
    args.insert(args.end(), names.begin(), names.end());
    const TProgramResult run = RunWthorize(args);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Stdout, bare.Stdout);
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), single);
  }
  std::vector<std::string> args{"--theoretical", depth, "--solve-only", "--solve-cache", "c.db",
                                "-j", "4"};
  args.insert(args.end(), names.begin(), names.end());
  std::string lines = "Solving the positions at 10 empty squares of shard 1 of 1 into c.db\r\n";
  for (const std::string& name : names)
    lines += "     Solved GGS Database (" + name + "): 1 positions\r\n";
  const TProgramResult solveOnly = RunWthorize(args);
  EXPECT_EQ(solveOnly.Stdout, lines + std::to_string(names.size()) + " positions of shard 1 of 1: " +
                                  std::to_string(names.size()) + " solved, 0 found in the solve "
                                  "cache\r\n");
  EXPECT_EQ(Database({"--theoretical", depth, "--solve-cache", "c.db", "games.ggf"}), single);
}

// Positions met again while the first of them is still being solved: the counts of --solve-only
// are those of one job, where the first has always been stored in the cache by then, whatever
// the threads' timing (such a repeat was once counted neither solved nor found).
TEST_F(TheoreticalRun, RepeatedPositionsAreCountedAlikeForEveryJobs) {
  std::string archive;
  for (int round = 0; round < 5; ++round)
    for (int i = 0; i < 8; ++i) archive += GgfOf(Games[size_t(i)], i + 1);
  WriteFile("games.ggf", archive);
  std::string report;
  for (const char* jobs : {"1", "2", "4", "8"}) {
    SCOPED_TRACE(jobs);
    unlink(PathOf("c.db").c_str());  // each run from an empty cache
    const TProgramResult run = RunWthorize(
        {"--theoretical", "16", "--solve-only", "--solve-cache", "c.db", "-j", jobs});
    EXPECT_EQ(run.ExitStatus, 0) << run.Stderr;
    if (report.empty()) report = run.Stdout;
    EXPECT_EQ(run.Stdout, report);
  }
  EXPECT_NE(report.find("40 positions of shard 1 of 1: 8 solved, 32 found in the solve cache"),
            std::string::npos)
      << report;
}

// The disk fills up while the records of several inputs are in the window: the failure is met
// within the input whose records filled it, after as many E5 lines of it, as in a run without
// the solving.
TEST_F(TheoreticalRun, ADiskFullInTheWindowIsMetWhereItIsWithoutIt) {
  // A complete game from a start of its own whose first move no symmetry brings to f5.
  const std::string unturned =
      "(;GM[Othello]PB[a]PW[b]TY[8]BO[8 -O*----- -------- -------- -------- -------- -------- "
      "-------- -------- *]B[a1];)\n";
  const std::string archive = ReadFile("games.ggf");
  const auto games = [&](size_t from, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < from; ++i) at = archive.find(";)\n", at) + 3;
    size_t end = at;
    for (size_t i = 0; i < count; ++i) end = archive.find(";)\n", end) + 3;
    return archive.substr(at, end - at);
  };
  // 16 + 68 * 4 = 288 bytes after a.ggf, 696 after b.ggf, 900 after c.ggf.
  WriteFile("a.ggf", games(0, 2) + unturned + games(2, 1));
  WriteFile("b.ggf", unturned + games(3, 3) + unturned + games(6, 1) + unturned);
  WriteFile("c.ggf", games(7, 3));
  for (const rlimit limit : {rlimit{200, 200}, rlimit{500, 500}, rlimit{800, 800}}) {
    SCOPED_TRACE(limit.rlim_cur);
    TRunSetup full;
    full.InChild = [limit] { setrlimit(RLIMIT_FSIZE, &limit); };
    const std::vector<std::string> inputs{"a.ggf", "b.ggf", "c.ggf"};
    const TProgramResult bare = RunWthorize(inputs, full);
    EXPECT_EQ(bare.ExitStatus, 1);
    for (const char* jobs : {"1", "4"}) {
      std::vector<std::string> args{"--theoretical", std::to_string(Depth), "-j", jobs};
      args.insert(args.end(), inputs.begin(), inputs.end());
      const TProgramResult run = RunWthorize(args, full);
      EXPECT_EQ(run.ExitStatus, bare.ExitStatus) << jobs;
      EXPECT_EQ(run.Stdout, bare.Stdout) << jobs;
      EXPECT_EQ(run.Stderr, bare.Stderr) << jobs;
    }
  }
}

// Starts `args` in the test's directory without waiting; its standard error into `errorFile`
// there when one is named.
pid_t Start(const std::string& dir, const std::vector<std::string>& args,
            const char* errorFile = nullptr, const char* outputFile = "/dev/null") {
  std::vector<char*> argv;
  std::vector<std::string> storage(args);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errorFile)
    posix_spawn_file_actions_addopen(&actions, 2, errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

TEST_F(TheoreticalRun, ShardsSolvedApartAndMergedGiveTheDatabaseOfOneRun) {
  const std::string single = Database({"--theoretical", std::to_string(Depth)});
  std::vector<pid_t> shards;
  for (int k = 1; k <= 4; ++k)
    shards.push_back(Start(Dir(), {WTHORIZE_BINARY, "--theoretical", std::to_string(Depth),
                                   "--solve-only", "--shard", std::to_string(k) + "/4",
                                   "--solve-cache", "part-" + std::to_string(k) + ".db", "-j",
                                   "2"}));
  for (const pid_t pid : shards) {
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const TProgramResult merged =
      Run(WTHOR_SOLVE_BINARY, {"--merge", "all.db", "part-1.db", "part-2.db", "part-3.db",
                               "part-4.db"});
  ASSERT_EQ(merged.ExitStatus, 0) << merged.Stderr;
  // Every position is in the merged cache: a run over it solves none.
  const TProgramResult check = RunWthorize(
      {"--theoretical", std::to_string(Depth), "--solve-only", "--solve-cache", "all.db"});
  EXPECT_NE(check.Stdout.find(": 0 solved, "), std::string::npos) << check.Stdout;
  EXPECT_EQ(Database({"--theoretical", std::to_string(Depth), "--solve-cache", "all.db"}), single);
}

TEST_F(TheoreticalRun, StoppedOrKilledAndStartedAgainGivesTheSameDatabase) {
  const std::string single = Database({"--theoretical", std::to_string(Depth)});
  for (const int signal : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(signal);
    const std::string cache = "cache-" + std::to_string(signal) + ".db";
    const pid_t run = Start(Dir(), {WTHORIZE_BINARY, "--theoretical", std::to_string(Depth),
                                    "--solve-cache", cache, "-j", "2", "--database", "x.wtb"});
    ASSERT_GT(run, 0);
    usleep(50000);  // wherever the run is then: before, while or after it solves
    kill(run, signal);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    // The cache holds what was committed, and the same command completes the work.
    EXPECT_EQ(Database({"--theoretical", std::to_string(Depth), "--solve-cache", cache}), single);
    const TProgramResult check = RunWthorize(
        {"--theoretical", std::to_string(Depth), "--solve-only", "--solve-cache", cache});
    EXPECT_NE(check.Stdout.find(": 0 solved, "), std::string::npos) << check.Stdout;
  }
}

// The game from its first position with at most `empties` empty squares on: that position as
// its start, the plies after it as its moves. Empty when the game never got there.
std::string GameFromNearTheEnd(const TPlayedGame& game, int empties) {
  TBoard board = StandardStart;
  size_t ply = 0;
  for (; ply < game.Plies.size() && EmptiesOf(board) > empties; ++ply)
    if (game.Plies[ply].Square != PassSquare)
      PlayMove(board, CellOf(game.Plies[ply].Mover), Opponent(CellOf(game.Plies[ply].Mover)),
               game.Plies[ply].Square);
  if (ply == game.Plies.size()) return {};
  std::string rows;
  for (int row = 1; row <= 8; ++row) {
    if (row > 1) rows += ' ';
    for (int column = 1; column <= 8; ++column) {
      const TCell cell = board[size_t(10 * row + column)];
      rows += cell == Black ? '*' : cell == White ? 'O' : '-';
    }
  }
  const TSide mover = game.Plies[ply].Mover;
  std::string text = "(;GM[Othello]PB[near]PW[end]TY[8]BO[8 " + rows +
                     (mover == TSide::Black ? " *]" : " O]");
  for (; ply < game.Plies.size(); ++ply)
    text += (game.Plies[ply].Mover == TSide::Black ? "B[" : "W[") +
            (game.Plies[ply].Square == PassSquare ? "PA"s : SquareText(game.Plies[ply].Square)) +
            "]";
  return text + ";)\n";
}

// Waits up to `seconds` for `pid` to end; kills it when it does not. Returns its status, or -1
// when it had to be killed.
int WaitAtMost(pid_t pid, double seconds) {
  for (int waited = 0; waited < int(seconds * 100); ++waited) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Ctrl-C in the middle of solves that would take far longer than the test: the run ends at
// once, with or without worker threads, as a stopped run does, the old outputs as they were;
// the positions it solved before are in the cache, which a later run reads and uses.
TEST_F(TheoreticalRun, StoppedInTheMiddleOfASolveEndsAtOnceAndKeepsWhatItSolved) {
  // Positions of at most 12 empty squares, solved in a moment; then games at 30 empty squares.
  std::string quick;
  size_t quickGames = 0;
  for (const TPlayedGame& game : Games) {
    const std::string text = GameFromNearTheEnd(game, 12);
    quickGames += !text.empty();
    quick += text;
  }
  ASSERT_GE(quickGames, 20u);
  WriteFile("quick.ggf", quick);
  std::string slow;
  for (size_t i = 0; i < 3; ++i) slow += GgfOf(Games[i], int(i));
  WriteFile("slow.ggf", slow);
  WriteFile("GGS_2002.wtb", "older database");
  WriteFile("GGS.JOU", "older player file");
  // With one job the quick positions are solved as they are read, before the line of their
  // input; three workers get as long as that took one thread, twice over, whatever the load.
  std::chrono::steady_clock::duration quickTime{};
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const std::string cache = "cache-"s + jobs + ".db";
    const auto start = std::chrono::steady_clock::now();
    const pid_t run = Start(Dir(),
                            {WTHORIZE_BINARY, "--theoretical", "30", "--solve-cache", cache, "-j",
                             jobs, "quick.ggf", "slow.ggf"},
                            "err.txt", "out.txt");
    ASSERT_GT(run, 0);
    if (quickTime == quickTime.zero()) {
      for (int waited = 0; waited < 6000 && ReadFile("out.txt").find("(quick.ggf)") ==
                                                 std::string::npos;
           ++waited)
        usleep(10000);
      quickTime = std::chrono::steady_clock::now() - start;
    } else {
      std::this_thread::sleep_for(2 * quickTime);
    }
    usleep(200000);  // the run in the slow ones
    kill(run, SIGINT);
    const int status = WaitAtMost(run, 20);
    ASSERT_NE(status, -1) << "the run did not end after SIGINT";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
    EXPECT_EQ(ReadFile("err.txt"),
              "wthorize: stopped by SIGINT; the outputs were left as they were\n");
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), "older database");
    EXPECT_EQ(ReadFile("GGS.JOU"), "older player file");
    // The cache opens as sound, and holds every quick position: none is solved again.
    const TProgramResult check = RunWthorize(
        {"--theoretical", "30", "--solve-only", "--solve-cache", cache, "quick.ggf"});
    EXPECT_EQ(check.ExitStatus, 0) << check.Stderr;
    EXPECT_NE(check.Stdout.find(": 0 solved, " + std::to_string(quickGames) + " found"),
              std::string::npos)
        << check.Stdout;
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "cache-1.db",
                                                 "cache-3.db", "err.txt", "games.ggf",
                                                 "out.txt", "quick.ggf", "slow.ggf"}));
}

}  // namespace
}  // namespace wthorize
