#include "othello/board.h"

#include <gtest/gtest.h>

#include "board_diagram.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

TEST(Board, StartPosition) {
  const TBoard board = StandardStart;
  EXPECT_EQ(CountMoves(board, Black), 4);
  EXPECT_EQ(CountMoves(board, White), 4);
  EXPECT_EQ(CountBlack(board), 2);
  EXPECT_EQ(board, BoardFromDiagram("-------- -------- -------- ---O*--- "
                                    "---*O--- -------- -------- --------"));
  for (int cell = 0; cell < BoardCells; ++cell)
    if (!IsPlayingSquare(static_cast<unsigned>(cell))) {
      EXPECT_EQ(board[cell], Border) << cell;
    }
}

TEST(Board, OpponentComparesWithWhiteOnly) {
  EXPECT_EQ(Opponent(White), Black);
  EXPECT_EQ(Opponent(Black), White);
  EXPECT_EQ(Opponent(Empty), White);
  EXPECT_EQ(Opponent(Border), White);
}

struct MoveCase {
  const char* Name;
  const char* Before;
  TCell Mover;
  TSquare Square;
  const char* After;  // nullptr: the board stays exactly as it was
};

// Diagrams of the moves that pin the flipping rules, including the illegal ones.
const MoveCase MoveCases[] = {
    {"f5 flips e5 only", "-------- -------- -------- ---O*--- ---*O--- -------- -------- --------",
     Black, Sq("f5"), "-------- -------- -------- ---O*--- ---***-- -------- -------- --------"},
    {"a1 brackets nothing",
     "-------- -------- -------- ---O*--- ---*O--- -------- -------- --------", Black, Sq("a1"),
     nullptr},
    {"several directions, each up to the first own disc",
     "*-*-*--- -OOO---- *O-O*O*- -OOO---- *-*-*--- -------- -------- --------", Black, Sq("c3"),
     "*-*-*--- -***---- *****O*- -***---- *-*-*--- -------- -------- --------"},
    {"runs ending on Empty flip nothing",
     "-OO----- O------- O------- -------- -------- -------- -------- --------", Black, Sq("a1"),
     nullptr},
    {"a run ending on a Border square flips nothing",
     "-OO#---- -------- -------- -------- -------- -------- -------- --------", Black, Sq("a1"),
     nullptr},
    {"own neighbour flips nothing",
     "-*O*---- -------- -------- -------- -------- -------- -------- --------", Black, Sq("a1"),
     nullptr},
    {"an occupied square is overwritten when a line flips",
     "OO*----- -------- -------- -------- -------- -------- -------- --------", Black, Sq("a1"),
     "***----- -------- -------- -------- -------- -------- -------- --------"},
    {"an occupied square that brackets nothing stays",
     "O-*----- -------- -------- -------- -------- -------- -------- --------", Black, Sq("a1"),
     nullptr},
};

TEST(Board, PlayMoveCases) {
  for (const MoveCase& c : MoveCases) {
    TBoard board = BoardFromDiagram(c.Before);
    PlayMove(board, c.Mover, Opponent(c.Mover), c.Square);
    const TBoard expected = BoardFromDiagram(c.After ? c.After : c.Before);
    EXPECT_EQ(DiagramOf(board), DiagramOf(expected)) << c.Name;
    EXPECT_EQ(board, expected) << c.Name;  // the frame too
  }
}

TEST(Board, MoveOnInnerFrameCellPlacesADiscThere) {
  TBoard board = BoardFromDiagram("------*O");  // Black on g1, White on h1
  PlayMove(board, Black, White, TSquare{19});
  EXPECT_EQ(board[SquareAt(1, 8)], Black);
  EXPECT_EQ(board[19], Black);
  EXPECT_EQ(CountBlack(board), 3);
}

TEST(Board, CodesOutsideTheWalkCellsLeaveTheBoardUnchanged) {
  // Neighbours of these codes would lie outside the 100 cells; a damaged move text can give any.
  TBoard board = BoardFromDiagram(
      "O------- O------- -------- -------- -------- -------- "
      "O------- *O------");
  const TBoard before = board;
  for (int code : {0, 1, 9, 10, 89, 90, 95, 99, 100, 128, 200, 255}) {
    PlayMove(board, Black, White, static_cast<TSquare>(code));
    EXPECT_EQ(board, before) << code;
  }
}

TEST(Board, CountMovesCountsSquaresNotLines) {
  // a1 brackets two lines for Black and counts once; White has d1 and a4. A full board and a
  // board without opponent discs give 0.
  const TBoard twoLines = BoardFromDiagram("-O*----- O------- *-------");
  EXPECT_EQ(CountMoves(twoLines, Black), 1);
  EXPECT_EQ(CountMoves(twoLines, White), 2);
  std::string full(64, '*');
  full[10] = 'O';
  EXPECT_EQ(CountMoves(BoardFromDiagram(full), Black), 0);
  EXPECT_EQ(CountMoves(BoardFromDiagram(full), White), 0);
  EXPECT_EQ(CountMoves(BoardFromDiagram("**-*"), Black), 0);
  EXPECT_EQ(CountMoves(BoardFromDiagram("**-*"), White), 0);
}

TEST(Board, BorderSquaresStopWalksAndAreNeverCounted) {
  // White runs toward a Border square: no move for Black there, and the Border square itself
  // is not an empty square.
  const TBoard board = BoardFromDiagram(
      "-OO#---- -------- -------- -------- -------- "
      "-------- -------- --------");
  EXPECT_EQ(CountMoves(board, Black), 0);
  EXPECT_EQ(CountBlack(board), 0);
}

}  // namespace
