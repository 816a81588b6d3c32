// The bitboard replay against the 10x10 rules: same position, same move counts, same black
// count after every move, on legal games, on arbitrary boards and moves, and on the cases that
// leave what bitboards can express.
#include "othello/replay_board.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board_diagram.h"
#include "support/random_game.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

#ifdef NDEBUG
constexpr int RandomGames = 10000;
constexpr int RandomBoards = 25000;
constexpr int CrowdedBoards = 3000;
#else
constexpr int RandomGames = 600;
constexpr int RandomBoards = 1500;
constexpr int CrowdedBoards = 150;
#endif
constexpr int MovesPerBoard = 8;

constexpr unsigned InnerFrameCells[] = {19, 20, 29, 30, 39, 40, 49, 50, 59, 60, 69, 70, 79, 80};

unsigned Draw(std::mt19937& random, unsigned n) { return static_cast<unsigned>(random() % n); }

TSquare RandomSquare(std::mt19937& random) {
  return SquareAt(int(Draw(random, 8) + 1), int(Draw(random, 8) + 1));
}

// The diagram, and every frame cell that does not hold Border.
std::string Describe(const TBoard& board) {
  std::string text = DiagramOf(board);
  for (unsigned cell = 0; cell < BoardCells; ++cell)
    if (!IsPlayingSquare(cell) && board[cell] != Border)
      text += "frame cell " + std::to_string(cell) + " holds " + std::to_string(board[cell]) + "\n";
  return text;
}

testing::AssertionResult Agree(const TReplayBoard& fast, const TBoard& plain) {
  const TBoard position = ReplayPosition(fast);
  if (position != plain) {
    return testing::AssertionFailure() << "position\n"
                                       << Describe(position) << "10x10 rules\n"
                                       << Describe(plain);
  }
  for (TSide side : {TSide::Black, TSide::White}) {
    if (ReplayCountMoves(fast, side) != CountMoves(plain, CellOf(side))) {
      return testing::AssertionFailure()
             << "CountMoves for " << int(side) << ": " << ReplayCountMoves(fast, side)
             << " instead of " << CountMoves(plain, CellOf(side)) << " on\n"
             << Describe(plain);
    }
  }
  if (ReplayCountBlack(fast) != CountBlack(plain)) {
    return testing::AssertionFailure() << "CountBlack " << ReplayCountBlack(fast) << " instead of "
                                       << CountBlack(plain) << " on\n"
                                       << Describe(plain);
  }
  return testing::AssertionSuccess();
}

TEST(ReplayBoard, AgreesOnRandomLegalGames) {
  std::mt19937 random(1);
  const TChooseMove choose = [&](size_t count) { return Draw(random, unsigned(count)); };
  long moves = 0;
  for (int game = 0; game < RandomGames; ++game) {
    const TPlayedGame played = PlayRandomGame(StandardStart, TSide::Black, choose);
    TBoard plain = StandardStart;
    TReplayBoard fast;
    StartReplay(fast, plain);
    for (const TPly& ply : played.Plies) {
      if (ply.Square == PassSquare) continue;
      ++moves;
      PlayMove(plain, CellOf(ply.Mover), CellOf(OtherSide(ply.Mover)), ply.Square);
      ReplayMove(fast, ply.Mover, ply.Square);
      ASSERT_TRUE(Agree(fast, plain)) << "game " << game << ", move " << int{ply.Square};
    }
    ASSERT_EQ(plain, played.Final) << "game " << game;
    // Legal play from the standard start never needs the 10x10 board.
    ASSERT_FALSE(fast.OnCells) << "game " << game;
  }
  EXPECT_GT(moves, 55L * RandomGames);  // the games were played out
}

// Random contents for the 64 squares, with weights drawn per board so that long runs of one
// colour are common; now and then a few squares hold Border (or a code no reader writes), or
// a few inner frame cells hold discs.
TBoard RandomBoard(std::mt19937& random) {
  std::discrete_distribution<int> content(
      {double(Draw(random, 4) + 1), double(Draw(random, 4)), double(Draw(random, 4))});
  TBoard board = BorderBoard();
  for (unsigned code = 11; code <= 88; ++code)
    if (IsPlayingSquare(code)) board[code] = static_cast<TCell>(content(random));
  const unsigned kind = Draw(random, 8);
  for (unsigned i = Draw(random, 3); kind < 2 && i < 3; ++i) {
    if (kind == 0)
      board[RandomSquare(random)] = Draw(random, 4) ? Border : TCell{7};
    else
      board[InnerFrameCells[Draw(random, 14)]] = static_cast<TCell>(Draw(random, 2) + 1);
  }
  return board;
}

// Any code 0..255, mostly a playing square, often one of the frame cells between them.
TSquare RandomCode(std::mt19937& random) {
  const unsigned kind = Draw(random, 16);
  if (kind == 0) return static_cast<TSquare>(Draw(random, 256));
  if (kind == 1) return static_cast<TSquare>(11 + Draw(random, 78));
  return RandomSquare(random);
}

TSide RandomMover(std::mt19937& random) { return Draw(random, 2) ? TSide::Black : TSide::White; }

TEST(ReplayBoard, AgreesOnRandomBoardsAndMoves) {
  std::mt19937 random(2);
  int onBitboards = 0, onCells = 0;
  for (int n = 0; n < RandomBoards; ++n) {
    TBoard plain = RandomBoard(random);
    TReplayBoard fast;
    StartReplay(fast, plain);
    ASSERT_TRUE(Agree(fast, plain)) << "board " << n << " before any move";
    for (int i = 0; i < MovesPerBoard; ++i) {
      const TSide mover = RandomMover(random);
      const TSquare move = RandomCode(random);
      PlayMove(plain, CellOf(mover), Opponent(CellOf(mover)), move);
      ReplayMove(fast, mover, move);
      ASSERT_TRUE(Agree(fast, plain)) << "board " << n << ", " << int(mover) << " on " << int{move};
    }
    ++(fast.OnCells ? onCells : onBitboards);
  }
  // Both representations were exercised.
  EXPECT_GT(onBitboards, RandomBoards / 4);
  EXPECT_GT(onCells, RandomBoards / 4);
}

// Boards of only Black and White discs up to empty boards, with one colour often far ahead of
// the other so that long runs are common: from each, one move of either side on every square,
// occupied or not.
TEST(ReplayBoard, AgreesOnEverySquareOfCrowdedBoards) {
  std::mt19937 random(3);
  constexpr unsigned EmptyShares[] = {0, 0, 1, 4, 16, 32, 64};  // in 64ths
  long flipping = 0, still = 0;
  for (int n = 0; n < CrowdedBoards; ++n) {
    const unsigned emptyShare = EmptyShares[Draw(random, std::size(EmptyShares))];
    const unsigned blackShare = Draw(random, 65);
    TBoard start = BorderBoard();
    for (unsigned code = 11; code <= 88; ++code)
      if (IsPlayingSquare(code))
        start[code] = Draw(random, 64) < emptyShare   ? Empty
                      : Draw(random, 64) < blackShare ? Black
                                                      : White;
    TReplayBoard fastStart;
    StartReplay(fastStart, start);
    ASSERT_FALSE(fastStart.OnCells) << "board " << n;
    ASSERT_TRUE(Agree(fastStart, start)) << "board " << n;
    for (TSide mover : {TSide::Black, TSide::White})
      for (unsigned code = 11; code <= 88; ++code) {
        if (!IsPlayingSquare(code)) continue;
        const TSquare square = static_cast<TSquare>(code);
        TBoard plain = start;
        TReplayBoard fast = fastStart;
        PlayMove(plain, CellOf(mover), Opponent(CellOf(mover)), square);
        ReplayMove(fast, mover, square);
        ++(plain == start ? still : flipping);
        ASSERT_TRUE(Agree(fast, plain))
            << "board " << n << ", " << int(mover) << " on " << int{square} << ", from\n"
            << Describe(start);
      }
  }
  // Both outcomes were common.
  EXPECT_GT(flipping, 10L * CrowdedBoards);
  EXPECT_GT(still, 10L * CrowdedBoards);
}

struct TReplayCase {
  const char* Name;
  const char* Start;
  std::vector<std::pair<unsigned, TCell>> StartFrame;  // discs on inner frame cells
  TSide Mover;
  TSquare Square;
  const char* Expected;  // nullptr: the position stays exactly as it was
  std::vector<std::pair<unsigned, TCell>> ExpectedFrame;
  int32_t BlackDiscs;
  bool OnCells;  // the replay has left the bitboards
};

const char* const StandardDiagram = "-------- -------- -------- ---O*--- ---*O---";

// clang-format off
const TReplayCase ReplayCases[] = {
    {"a move on frame cell 19 flips h1 and leaves a disc on the frame",
     "------*O", {}, TSide::Black, TSquare{19},
     "------**", {{19, Black}}, 3, true},
    {"a run along a row passes through discs on frame cells 20 and 19",
     "-------* O-------", {{19, White}, {20, White}}, TSide::Black, Sq("b2"),
     "-------* **------", {{19, Black}, {20, Black}}, 5, true},
    {"an occupied square that brackets a line is overwritten",
     "OO*", {}, TSide::Black, Sq("a1"),
     "***", {}, 3, false},
    {"an occupied square that brackets nothing stays",
     StandardDiagram, {}, TSide::Black, Sq("d4"),
     nullptr, {}, 2, false},
    {"a Border square that brackets a line takes the disc",
     "#OO*", {}, TSide::Black, Sq("a1"),
     "****", {}, 4, true},
    {"a run ending on a Border square flips nothing",
     "*O#O-", {}, TSide::Black, Sq("e1"),
     nullptr, {}, 1, true},
    {"lines run to the far corners",
     "*------* -O-----O --O----O ---O---O ----O--O -----O-O ------OO *OOOOOO-", {}, TSide::Black, Sq("h8"),
     "*------* -*-----* --*----* ---*---* ----*--* -----*-* ------** ********", {}, 22, false},
    {"a code past the walk cells changes nothing",
     StandardDiagram, {}, TSide::Black, TSquare{89},
     nullptr, {}, 2, false},
};
// clang-format on

TEST(ReplayBoard, Cases) {
  for (const TReplayCase& c : ReplayCases) {
    TBoard plain = BoardFromDiagram(c.Start);
    for (auto [cell, disc] : c.StartFrame) plain[cell] = disc;
    TBoard expected = c.Expected ? BoardFromDiagram(c.Expected) : plain;
    for (auto [cell, disc] : c.ExpectedFrame) expected[cell] = disc;
    TReplayBoard fast;
    StartReplay(fast, plain);
    ReplayMove(fast, c.Mover, c.Square);
    PlayMove(plain, CellOf(c.Mover), Opponent(CellOf(c.Mover)), c.Square);
    EXPECT_EQ(Describe(ReplayPosition(fast)), Describe(expected)) << c.Name;
    EXPECT_EQ(ReplayCountBlack(fast), c.BlackDiscs) << c.Name;
    EXPECT_EQ(fast.OnCells, c.OnCells) << c.Name;
    EXPECT_TRUE(Agree(fast, plain)) << c.Name;
  }
}

}  // namespace
