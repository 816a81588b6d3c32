// The endgame solver against the plain minimax of the 10x10 rules: hand-checked positions, random
// positions from legal games and arbitrary boards (passes included), the best move it names, the
// reuse of one solver, and the text form of positions.
#include "solve/endgame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "othello/board.h"
#include "solve/bitboard.h"
#include "solve/evaluation.h"
#include "solve/pattern_weights.h"
#include "solve/position_text.h"
#include "solve/search.h"
#include "support/endgame_reference.h"
#include "support/random_game.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

#ifdef NDEBUG
constexpr int GamePositions = 400;
constexpr int ArbitraryBoards = 400;
#else
constexpr int GamePositions = 60;
constexpr int ArbitraryBoards = 60;
#endif

TPositionLine Read(const std::string& text) {
  TPositionLine line;
  std::string error;
  EXPECT_EQ(ReadPositionLine(text, line, error), TLineKind::Position) << text << ": " << error;
  return line;
}

TBoard BoardOf(const TPosition& position, TSide mover) {
  return mover == TSide::Black ? BoardOfDiscs(position.Mover, position.Opponent)
                               : BoardOfDiscs(position.Opponent, position.Mover);
}

// The solution is the reference's score (proved by the reference's search with the window just
// around it, far faster than a full window and as exact), and its move is legal and reaches it.
testing::AssertionResult SolvedRight(TEndgameSolver& solver, const TPosition& position,
                                     TSide mover) {
  const TSolution solution = solver.Solve(position);
  const TBoard board = BoardOf(position, mover);
  const int score = solution.Score;
  const auto failure = [&] {
    return testing::AssertionFailure() << PositionText(position, mover) << ": score " << score
                                       << " best " << MoveText(solution.Best) << ": ";
  };
  if (score < -64 || score > 64 || score % 2 != 0) return failure() << "no score";
  if (const int bound = ReferenceScoreWithin(board, mover, score - 1, score + 1); bound != score)
    return failure() << "the reference scores " << (bound < score ? "less" : "more");
  if (solution.Nodes == 0) return failure() << "no node counted";
  const std::vector<TSquare> moves = LegalMoves(board, mover);
  const TSide other = OtherSide(mover);
  if (moves.empty()) {
    const TSquare due = LegalMoves(board, other).empty() ? TSquare{0} : PassSquare;
    if (solution.Best != due) return failure() << "expected " << MoveText(due);
    return testing::AssertionSuccess();
  }
  if (std::find(moves.begin(), moves.end(), solution.Best) == moves.end())
    return failure() << "the move is not legal";
  TBoard next = board;
  PlayMove(next, CellOf(mover), CellOf(other), solution.Best);
  if (-ReferenceScoreWithin(next, other, -score - 1, -score + 1) != score)
    return failure() << "the move is not best";
  return testing::AssertionSuccess();
}

// The bitboard moves and flips of the solver are the 10x10 rules' on every square of random
// boards, crowded and sparse.
TEST(EndgameSolver, BitboardMovesAreTheRules) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    const uint64_t occupied = random() | (i % 2 ? random() : 0);
    const uint64_t black = occupied & random(), white = occupied & ~black;
    const TBoard board = BoardOfDiscs(black, white);
    uint64_t legal = 0;
    for (unsigned bit = 0; bit < 64; ++bit) {
      const TSquare square = solve::SquareOfBit(bit);
      ASSERT_EQ(solve::BitOfSquare(square), bit);
      TBoard next = board;
      PlayMove(next, Black, White, square);
      uint64_t changed = 0;
      for (unsigned b = 0; b < 64; ++b)
        changed |= uint64_t{next[solve::SquareOfBit(b)] != board[solve::SquareOfBit(b)]} << b;
      const uint64_t flips = solve::Flips(bit, black, white);
      // The square itself is not looked at; on an empty one the flips are the move's.
      ASSERT_EQ(flips, changed & ~solve::BitOf(bit)) << i << " " << MoveText(square);
      if (next[square] != board[square] && board[square] == Empty) legal |= solve::BitOf(bit);
    }
    ASSERT_EQ(solve::LegalMoves(black, white), legal) << i;
    ASSERT_EQ(std::popcount(legal), CountMoves(board, Black)) << i;
  }
}

struct THandChecked {
  const char* Line;
  int Score;
  const char* Best;  // "pass", "none" or the square
};

// Each worked out on paper.
constexpr THandChecked HandChecked[] = {
    // c1 takes White's only disc: 2 discs to none, the 62 empty squares to Black.
    {"XO-------------------------------------------------------------- X", 64, "c1"},
    // Black cannot move (b1 brackets nothing), White takes c1 and wipes Black out.
    {"OX-------------------------------------------------------------- X", -64, "pass"},
    // Neither side can move: 2 discs to 1, the 61 empty squares to Black.
    {"XX-------------------------------------------------------------O X", 62, "none"},
    {"XX-------------------------------------------------------------O O", -62, "none"},
    // A full board of 32 each.
    {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO O", 0, "none"},
    // h8 flips g8 only (h7 and g7 are Black's): 30 + 2 against 33 - 1, a draw.
    {"XXXXXXXXXXXXXXXXXXXXXXXXXXXOOOOOOOOOOOOOOOOOOOOOOOOOOOXXOOOOOXO- X", 0, "h8"},
    // e1 flips d1, f2, g3; White's f1 then flips f2, e2, d3, c4, b5: 33 to 31, though Black
    // had 34 before. f1 flips more (f2, f3, f4, g2), but White's e1 then flips e2, e3, e4, d2,
    // c3, b4, f2: 32 each.
    {"XXXO--XXXXOXXOOOOOXXXOOXOXXXXOOXOXOXOXOOOXXOXOXXOXXOOOXXXXOOXXOO X", 2, "e1"},
};

TEST(EndgameSolver, HandCheckedPositions) {
  TEndgameSolver solver;
  for (const THandChecked& entry : HandChecked) {
    const TPositionLine line = Read(entry.Line);
    const TSolution solution = solver.Solve(line.Position);
    EXPECT_EQ(solution.Score, entry.Score) << entry.Line;
    EXPECT_EQ(MoveText(solution.Best), entry.Best) << entry.Line;
    EXPECT_EQ(ReferenceScore(BoardOf(line.Position, line.Mover), line.Mover), entry.Score)
        << entry.Line;
  }
}

// The pruned reference is the unpruned minimax, on positions small enough for the latter.
TEST(EndgameSolver, ReferencePruningKeepsTheValue) {
  std::mt19937 random(7);
  for (int i = 0; i < 40; ++i) {
    const int empties = 1 + i % 8;
    const TPlayedGame game = PlayRandomGame(
        StandardStart, TSide::Black, [&](size_t n) { return random() % n; }, 60 - empties);
    const TSide mover = game.Plies.size() % 2 == 0 ? TSide::Black : TSide::White;
    EXPECT_EQ(ReferenceScore(game.Final, mover), MinimaxScore(game.Final, mover));
  }
}

// Positions of 1..12 empty squares from random legal games; passes come up on their own.
TEST(EndgameSolver, AgreesWithTheReferenceOnGamePositions) {
  std::mt19937 random(2026);
  TEndgameSolver solver;
  int passes = 0;
  // Past the count, until a pass has come up.
  for (int i = 0; i < GamePositions || (passes == 0 && i < 50 * GamePositions); ++i) {
    // Mostly small positions: the reference is slow.
    const int empties = i % 10 == 0 ? 11 + i % 2 : 1 + i % 10;
    const TPlayedGame game = PlayRandomGame(
        StandardStart, TSide::Black, [&](size_t n) { return random() % n; }, 60 - empties);
    const TSide mover = game.Plies.size() % 2 == 0 ? TSide::Black : TSide::White;
    const uint64_t black = DiscsOf(game.Final, Black), white = DiscsOf(game.Final, White);
    const TPosition position =
        mover == TSide::Black ? TPosition{black, white} : TPosition{white, black};
    passes += LegalMoves(game.Final, mover).empty();
    ASSERT_TRUE(SolvedRight(solver, position, mover));
  }
  EXPECT_GT(passes, 0);
}

// Boards no game reaches: discs anywhere, so that both sides pass and wipe-outs are common. Every
// third with a table of one bucket, where every store replaces an entry that may still be in use.
TEST(EndgameSolver, AgreesWithTheReferenceOnArbitraryBoards) {
  std::mt19937_64 random(99);
  TEndgameSolver large, tiny(1);
  int passes = 0, ends = 0;
  for (int i = 0; i < ArbitraryBoards || ((passes == 0 || ends == 0) && i < 50 * ArbitraryBoards);
       ++i) {
    const int empties = i % 25 == 0 ? 12 : 1 + i % 10;
    uint64_t empty = 0;
    while (std::popcount(empty) < empties) empty |= uint64_t{1} << (random() % 64);
    // A few boards with a side nearly gone.
    uint64_t black = random() & ~empty;
    if (i % 7 == 0) black &= random() & random() & random();
    if (i % 11 == 0) black = 0;  // White alone: neither side can move
    const TPosition position{black, ~empty & ~black};
    const TSide mover = i % 2 ? TSide::White : TSide::Black;
    const uint64_t own = position.Mover, other = position.Opponent;
    passes += solve::LegalMoves(own, other) == 0;
    ends += solve::LegalMoves(own, other) == 0 && solve::LegalMoves(other, own) == 0;
    ASSERT_TRUE(SolvedRight(i % 3 == 0 ? tiny : large, position, mover));
  }
  EXPECT_GT(passes, 0);
  EXPECT_GT(ends, 0);
}

// A table of one bucket: every store replaces an entry, perhaps one the search still reads (the
// first position once scored 30 that way, where 18 is right).
TEST(EndgameSolver, TableOfOneBucket) {
  TEndgameSolver tiny(1);
  const TPositionLine line =
      Read("OOOOOOOOOOOOX--O--O-O-------XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX X");
  EXPECT_EQ(tiny.Solve(line.Position).Score, 18);
  std::mt19937_64 random(41);
  for (int i = 0; i < 16; ++i) {
    uint64_t empty = 0;
    while (std::popcount(empty) < 10 + i % 2) empty |= uint64_t{1} << (random() % 64);
    const uint64_t black = random() & ~empty;
    ASSERT_TRUE(SolvedRight(tiny, {black, ~empty & ~black}, TSide::Black));
  }
}

// What the table kept from earlier calls never changes a later answer, not even its nodes.
TEST(EndgameSolver, ReusedSolverAnswersAsAFreshOne) {
  std::mt19937 random(5);
  std::vector<TPosition> positions;
  for (int i = 0; i < 20; ++i) {
    const TPlayedGame game = PlayRandomGame(
        StandardStart, TSide::Black, [&](size_t n) { return random() % n; }, 60 - 9 - i % 4);
    uint64_t black = 0, white = 0;
    for (int bit = 0; bit < 64; ++bit) {
      const TCell cell = game.Final[SquareAt(bit / 8 + 1, bit % 8 + 1)];
      black |= uint64_t{cell == Black} << bit;
      white |= uint64_t{cell == White} << bit;
    }
    positions.push_back({black, white});
    positions.push_back({white, black});
  }
  TEndgameSolver reused(size_t{1} << 16);  // small: entries are replaced all the time
  for (int round = 0; round < 2; ++round)
    for (const TPosition& position : positions) {
      TEndgameSolver fresh(size_t{1} << 16);
      const TSolution again = reused.Solve(position), first = fresh.Solve(position);
      EXPECT_EQ(again.Score, first.Score);
      EXPECT_EQ(again.Best, first.Best);
      EXPECT_EQ(again.Nodes, first.Nodes);
    }
}

// The two builds of the search (for every processor, and with AVX2 where it runs) are one
// search: the same score, move and nodes.
TEST(EndgameSolver, BothBuildsOfTheSearchAgree) {
#ifdef WTHORIZE_SOLVE_AVX2
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2"))
    GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(23);
  solve::TTranspositionTable table(size_t{1} << 20);
  for (int i = 0; i < 40; ++i) {
    const TPlayedGame game = PlayRandomGame(
        StandardStart, TSide::Black, [&](size_t n) { return random() % n; }, 60 - 8 - i % 9);
    uint64_t black = 0, white = 0;
    for (int bit = 0; bit < 64; ++bit) {
      const TCell cell = game.Final[SquareAt(bit / 8 + 1, bit % 8 + 1)];
      black |= uint64_t{cell == Black} << bit;
      white |= uint64_t{cell == White} << bit;
    }
    table.NextGeneration();
    const solve::TRootResult plain = solve::SearchRoot(table, black, white);
    table.NextGeneration();
    const solve::TRootResult avx2 = solve::SearchRootAvx2(table, black, white);
    EXPECT_EQ(plain.Score, avx2.Score) << i;
    EXPECT_EQ(plain.BestBit, avx2.BestBit) << i;
    EXPECT_EQ(plain.Nodes, avx2.Nodes) << i;
  }
#else
  GTEST_SKIP() << "one build only";
#endif
}

// The position of a random legal game (seed `seed`) with `empties` empty squares left, from the
// side of the player to move.
TPosition RandomGamePosition(unsigned seed, int empties) {
  std::mt19937 random(seed);
  const TPlayedGame game = PlayRandomGame(
      StandardStart, TSide::Black, [&](size_t n) { return random() % n; }, 60 - empties);
  uint64_t black = 0, white = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const TCell cell = game.Final[SquareAt(bit / 8 + 1, bit % 8 + 1)];
    black |= uint64_t{cell == Black} << bit;
    white |= uint64_t{cell == White} << bit;
  }
  return game.Plies.size() % 2 == 0 ? TPosition{black, white} : TPosition{white, black};
}

// Beyond the reference's reach (13..16 empty squares, where the look-ahead sorts the moves and
// the table's move is searched before the others are sorted), the solver against itself with a
// table of one bucket, whose every store replaces an entry: the same score, and the best move
// leads to a position whose score, solved on its own, is the same.
TEST(EndgameSolver, DeeperPositionsAgreeWithATinyTable) {
  TEndgameSolver large, tiny(1);
  for (unsigned seed = 0; seed < 12; ++seed) {
    const int empties = 13 + int(seed % 4);
    const TPosition position = RandomGamePosition(100 + seed, empties);
    const TSolution solution = large.Solve(position);
    EXPECT_EQ(tiny.Solve(position).Score, solution.Score) << seed;
    const unsigned bit = solve::BitOfSquare(solution.Best);
    if (solution.Best == PassSquare || solution.Best == TSquare{0}) continue;
    const uint64_t flips = solve::Flips(bit, position.Mover, position.Opponent);
    ASSERT_NE(flips, 0u) << seed;
    const TPosition next{position.Opponent & ~flips, position.Mover | flips | solve::BitOf(bit)};
    EXPECT_EQ(-large.Solve(next).Score, solution.Score) << seed;
  }
}

// The image of a bitboard under one of the eight symmetries of the square, square by square:
// `symmetry` bit 0 turns the board over its a1-h8 diagonal, bit 1 reverses the columns, bit 2
// the rows.
uint64_t ImageOf(uint64_t discs, int symmetry) {
  uint64_t image = 0;
  for (int bit = 0; bit < 64; ++bit) {
    int row = bit / 8, column = bit % 8;
    if (symmetry & 1) std::swap(row, column);
    if (symmetry & 2) column = 7 - column;
    if (symmetry & 4) row = 7 - row;
    image |= uint64_t{(discs >> bit & 1) != 0} << (8 * row + column);
  }
  return image;
}

// The pattern evaluation reads every pattern on each of its places: a position and each of its
// mirror images and turns are valued alike, at every number of empty squares. (A place read
// from the wrong squares or in the wrong order, a place missed, or weights of configurations
// that should be tied and are not, break this at once.) The values are not all one: the
// trained table is there, made for this layout (a weight for each untied configuration).
TEST(PatternEvaluation, TheEightImagesOfAPositionAreValuedAlike) {
  solve::PrepareEvaluation();
  size_t packed = 0, untied = 0;
  for (std::string_view row : solve::PackedWeights) packed += row.size();
  for (int index = 0; index < solve::PhaseWeights; ++index)
    untied += solve::TiedFeature(index) == index;
  EXPECT_EQ(packed, untied * solve::PhaseCount);
  EXPECT_EQ(solve::PlaceCount, 34);
  int distinct = 0, last = 0;
  for (unsigned seed = 0; seed < 200; ++seed) {
    const TPosition position = RandomGamePosition(300 + seed, 4 + int(seed % 50));
    const int empties = 64 - std::popcount(position.Mover | position.Opponent);
    const int value = solve::Evaluate(position.Mover, position.Opponent, empties);
    for (int symmetry = 1; symmetry < 8; ++symmetry)
      ASSERT_EQ(solve::Evaluate(ImageOf(position.Mover, symmetry),
                                ImageOf(position.Opponent, symmetry), empties),
                value)
          << seed << " " << symmetry;
    distinct += value != last;
    last = value;
  }
  EXPECT_GT(distinct, 100);
}

// The evaluation read square by square: each place's configuration from its pattern's squares
// moved by the place's symmetry, with neither the packed reading (PEXT or its loop) nor the
// per-place digit tables, the places unrolled or not.
int EvaluationSquareBySquare(uint64_t own, uint64_t other) {
  const auto& weights = solve::EvaluationTables.Weights;
  const auto mobility = [](uint64_t moves) {
    return std::min(std::popcount(moves), solve::MobilityLimit - 1);
  };
  int sum = weights[size_t(solve::OwnMobilityOffset + mobility(solve::LegalMoves(own, other)))] +
            weights[size_t(solve::OtherMobilityOffset + mobility(solve::LegalMoves(other, own)))] +
            weights[size_t(solve::ConstantOffset)];
  for (const solve::TPatternPlace& place : solve::PatternPlaces) {
    int configuration = 0, power = 1;
    for (uint64_t m = solve::PatternMasks[size_t(place.Pattern)]; m != 0; m &= m - 1, power *= 3) {
      const int square = solve::ImageSquare(place.Symmetry, std::countr_zero(m));
      configuration += power * (int(own >> square & 1) + 2 * int(other >> square & 1));
    }
    sum += weights[size_t(solve::PatternOffsets[size_t(place.Pattern)] + configuration)];
  }
  return sum;
}

// The evaluation the search uses is the square-by-square one, on positions of every stage
// (and on arbitrary boards: discs anywhere, the centre empty).
TEST(PatternEvaluation, EqualsTheSquareBySquareReading) {
  solve::PrepareEvaluation();
  std::mt19937_64 random(2026);
  for (unsigned seed = 0; seed < 400; ++seed) {
    TPosition position = RandomGamePosition(900 + seed, 1 + int(seed % 60));
    if (seed % 4 == 3) {  // an arbitrary board
      const uint64_t discs = random() & random();
      position = {discs & random(), 0};
      position.Opponent = discs & ~position.Mover;
    }
    const int empties = 64 - std::popcount(position.Mover | position.Opponent);
    ASSERT_EQ(solve::Evaluate(position.Mover, position.Opponent, empties),
              EvaluationSquareBySquare(position.Mover, position.Opponent))
        << seed;
  }
}

// The root's first window lies around a guess: far below the score (every search fails high
// and the window is widened upwards), far above it (fails low), on it, next to it (an odd
// guess) and the evaluation's own. The score is the same for every guess, the reference's at
// 12 empty squares, and each best move reaches it.
TEST(EndgameSolver, EveryRootWindowGivesTheScore) {
  solve::TTranspositionTable table(size_t{1} << 20);
  const auto solve = [&](const TPosition& p, int guess) {
    table.NextGeneration();
    return solve::SearchRoot(table, p.Mover, p.Opponent, nullptr, guess);
  };
  int below = 0, above = 0;
  for (unsigned seed = 0; seed < 8; ++seed) {
    const int empties = 12 + int(seed % 3);
    const TPosition position = RandomGamePosition(500 + seed, empties);
    const solve::TRootResult first = solve(position, solve::GuessFromEvaluation);
    if (empties == 12) {
      const TSide mover = TSide::Black;  // the board from the mover's side
      EXPECT_EQ(ReferenceScoreWithin(BoardOfDiscs(position.Mover, position.Opponent), mover,
                                     first.Score - 1, first.Score + 1),
                first.Score)
          << seed;
    }
    for (int guess : {-64, -31, -2, 0, 2, 7, 40, 64, first.Score, solve::GuessFromEvaluation}) {
      const solve::TRootResult result = solve(position, guess);
      EXPECT_EQ(result.Score, first.Score) << seed << " guess " << guess;
      below += guess < first.Score - 2;
      above += guess > first.Score + 2 && guess <= 64;
      if (result.BestBit == 64) continue;
      const uint64_t flips = solve::Flips(result.BestBit, position.Mover, position.Opponent);
      ASSERT_NE(flips, 0u) << seed << " guess " << guess;
      const TPosition next{position.Opponent & ~flips,
                           position.Mover | flips | solve::BitOf(result.BestBit)};
      EXPECT_EQ(-solve(next, solve::GuessFromEvaluation).Score, first.Score)
          << seed << " guess " << guess;
    }
  }
  EXPECT_GT(below, 8);
  EXPECT_GT(above, 8);
}

// A stop flag set before the solve stops it at once, whatever the size of the position, and
// the solver answers afterwards as a fresh one does.
TEST(EndgameSolver, StopSetBeforeTheSolveThrows) {
  std::atomic<bool> stop{true};
  TEndgameSolver solver(size_t{1} << 16);
  solver.SetStop(&stop);
  for (const TPosition& position :
       {Read("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO O").Position,
        RandomGamePosition(3, 1), RandomGamePosition(3, 14), RandomGamePosition(3, 30)})
    EXPECT_THROW(solver.Solve(position), TSolveStopped);
  stop = false;
  const TPosition position = RandomGamePosition(4, 14);
  const TSolution again = solver.Solve(position);
  const TSolution fresh = TEndgameSolver(size_t{1} << 16).Solve(position);
  EXPECT_EQ(again.Score, fresh.Score);
  EXPECT_EQ(again.Best, fresh.Best);
  EXPECT_EQ(again.Nodes, fresh.Nodes);
}

// A flag that stays clear changes nothing, not even the nodes: positions below and above the
// depths where the look-ahead, the enhanced cut-offs and the table begin.
TEST(EndgameSolver, StopNeverSetChangesNothing) {
  std::atomic<bool> stop{false};
  TEndgameSolver watched, plain;
  watched.SetStop(&stop);
  for (int empties : {3, 8, 11, 16, 18}) {
    const TPosition position = RandomGamePosition(unsigned(empties), empties);
    const TSolution a = watched.Solve(position), b = plain.Solve(position);
    EXPECT_EQ(a.Score, b.Score) << empties;
    EXPECT_EQ(a.Best, b.Best) << empties;
    EXPECT_EQ(a.Nodes, b.Nodes) << empties;
  }
}

// A flag set by another thread while a long solve runs (minutes without the stop) ends it; the
// solver, its flag cleared, then answers a small position as a fresh one does.
TEST(EndgameSolver, StopSetDuringTheSolveEndsIt) {
  std::atomic<bool> stop{false};
  TEndgameSolver solver;
  solver.SetStop(&stop);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
  });
  EXPECT_THROW(solver.Solve(RandomGamePosition(2026, 30)), TSolveStopped);
  stopper.join();
  stop = false;
  const TPosition position = RandomGamePosition(8, 15);
  const TSolution again = solver.Solve(position);
  const TSolution fresh = TEndgameSolver().Solve(position);
  EXPECT_EQ(again.Score, fresh.Score);
  EXPECT_EQ(again.Nodes, fresh.Nodes);
}

TEST(EndgameSolver, BlackScoreOfAWthorRecord) {
  EXPECT_EQ(BlackScoreOf(64, TSide::Black), 64);
  EXPECT_EQ(BlackScoreOf(64, TSide::White), 0);
  EXPECT_EQ(BlackScoreOf(0, TSide::White), 32);
  EXPECT_EQ(BlackScoreOf(-18, TSide::Black), 23);
  EXPECT_EQ(BlackScoreOf(-18, TSide::White), 41);
}

TEST(PositionText, ReadsTheTestFileForm) {
  const std::string board(64, '-');
  std::string black = board, white = board;
  black[0] = 'X';
  black[63] = '*';
  white[9] = 'O';
  TPositionLine line = Read(std::string(64, '-').replace(0, 1, "X").replace(63, 1, "*")
                                .replace(9, 1, "O") +
                            "\tO  ;  fforum 40 \r");
  EXPECT_EQ(line.Mover, TSide::White);
  EXPECT_EQ(line.Position.Mover, uint64_t{1} << 9);
  EXPECT_EQ(line.Position.Opponent, uint64_t{1} | uint64_t{1} << 63);
  EXPECT_EQ(line.Comment, "fforum 40");
  EXPECT_EQ(PositionText(line.Position, line.Mover),
            "X--------O-----------------------------------------------------X O");
}

TEST(PositionText, ExplainsWhatIsWrong) {
  const std::string board(64, '-');
  const struct {
    std::string Line;
    TLineKind Kind;
    const char* Error;
  } cases[] = {
      {"", TLineKind::Blank, ""},
      {"   ; only a comment", TLineKind::Blank, ""},
      {board.substr(1) + " X", TLineKind::Bad, "the board has 63 squares, not 64"},
      {board + "- X", TLineKind::Bad, "the board has 65 squares, not 64"},
      {board.substr(0, 10) + "x" + board.substr(11) + " X", TLineKind::Bad,
       "square c2 holds 'x', not X, *, O or -"},
      {board.substr(0, 63) + "\033 X", TLineKind::Bad, "square h8 holds '\\033', not X, *, O or -"},
      {board, TLineKind::Bad, "no side to move after the board (X or O)"},
      {board + " ;X", TLineKind::Bad, "no side to move after the board (X or O)"},
      {board + " *", TLineKind::Bad, "the side to move is '*', not X or O"},
      {board + " X O", TLineKind::Bad, "the side to move is \"X O\", not X or O"},
  };
  for (const auto& entry : cases) {
    TPositionLine line;
    std::string error;
    EXPECT_EQ(ReadPositionLine(entry.Line, line, error), entry.Kind) << entry.Line;
    EXPECT_EQ(error, entry.Error) << entry.Line;
  }
}

}  // namespace
