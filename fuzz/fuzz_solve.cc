// The endgame solver (solve/endgame.h) against the plain minimax of the 10x10 rules
// (support/endgame_reference.h), on positions of at most 12 empty squares.
//
// Input layout:
//   byte 0, flags: 1 an arbitrary board (else a position of a legal game); 2 White to move on
//     an arbitrary board; 4 a solver with the smallest table (every store replaces an entry);
//     8 the search is also run with the root's first window around the guess of the last
//     byte, -65..64 (one that fails high, fails low or holds), and must give the same score.
//   a legal game: byte 1 the empty squares left, 1 + byte % 12; then one byte per move, the index
//     among the mover's legal moves (0 when the input has run out). Passes come as the game
//     brings them.
//   an arbitrary board: 16 bytes, two bits per square a1..h8: 0 empty, 1 Black, 2 and 3 White;
//     empty squares after the twelfth hold Black. Both sides passing and wipe-outs come often.
// The score must be the reference's (proved by the reference's search with the window just
// around it: a full-window search of 12 empty squares would take far too long), the best move
// legal and as good (a pass only when the
// mover has no move, none only when neither side has), the nodes counted, and a second solve of
// the same position, from what the table kept, the same.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "othello/board.h"
#include "fuzz_bytes.h"
#include "reference.h"
#include "solve/endgame.h"
#include "solve/search.h"
#include "solve/transposition_table.h"
#include "support/endgame_reference.h"
#include "support/random_game.h"

namespace {

using namespace wthorize;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzBytes bytes{data, size};
  const uint8_t flags = bytes.Next();
  TBoard board;
  TSide mover = TSide::Black;
  if (flags & 1) {
    uint64_t black = 0, white = 0;
    for (int i = 0; i < 16; ++i) {
      const uint8_t byte = bytes.Next();
      for (int j = 0; j < 4; ++j) {
        const unsigned bit = unsigned(4 * i + j), code = byte >> (2 * j) & 3;
        black |= uint64_t{code == 1} << bit;
        white |= uint64_t{code >= 2} << bit;
      }
    }
    for (uint64_t empty = ~(black | white); std::popcount(empty) > 12;) {
      const uint64_t last = uint64_t{1} << (63 - std::countl_zero(empty));
      black |= last;
      empty &= ~last;
    }
    board = BoardOfDiscs(black, white);
    mover = flags & 2 ? TSide::White : TSide::Black;
  } else {
    const int empties = 1 + bytes.Next() % 12;
    const TPlayedGame game = PlayRandomGame(
        StandardStart, TSide::Black, [&](size_t) { return bytes.Next(); }, 60 - empties);
    board = game.Final;
    mover = game.Plies.empty() || game.Plies.back().Mover == TSide::White ? TSide::Black
                                                                           : TSide::White;
  }
  const TSide other = OtherSide(mover);
  const TPosition position{DiscsOf(board, CellOf(mover)), DiscsOf(board, CellOf(other))};

  TEndgameSolver solver(flags & 4 ? 1 : size_t{1} << 16);
  const TSolution solution = solver.Solve(position);
  // The reference proves the score with the window around it: a narrow search, yet exact.
  const int score = solution.Score;
  FUZZ_CHECK(score >= -64 && score <= 64 && score % 2 == 0);
  FUZZ_CHECK(ReferenceScoreWithin(board, mover, score - 1, score + 1) == score);
  FUZZ_CHECK(solution.Nodes > 0);
  const std::vector<TSquare> moves = LegalMoves(board, mover);
  if (moves.empty()) {
    FUZZ_CHECK(solution.Best == (LegalMoves(board, other).empty() ? TSquare{0} : PassSquare));
  } else {
    FUZZ_CHECK(std::find(moves.begin(), moves.end(), solution.Best) != moves.end());
    TBoard next = board;
    PlayMove(next, CellOf(mover), CellOf(other), solution.Best);
    FUZZ_CHECK(-ReferenceScoreWithin(next, other, -score - 1, -score + 1) == score);
  }
  FUZZ_CHECK(solver.Solve(position).Score == score);
  if (flags & 8) {
    solve::TTranspositionTable table(flags & 4 ? 1 : size_t{1} << 16);
    table.NextGeneration();
    const int guess = int(bytes.Next() % 130) - 65;
    FUZZ_CHECK(solve::SearchRoot(table, position.Mover, position.Opponent, nullptr, guess).Score ==
               score);
  }
  return 0;
}
