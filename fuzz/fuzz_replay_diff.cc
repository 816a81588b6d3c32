// The fast replay board (othello/replay_board.h) against the plain 10x10 move rules
// (othello/board.h), on arbitrary positions and move lists.
//
// Input layout:
//   byte 0, flags: 1 standard start (no cell bytes follow); 2 moves chosen among the legal ones;
//     4 movers taken from input bits, 1 White and 0 Black (else they alternate); 8 discs on
//     inner frame cells; 16 White moves first; 32 Border squares allowed.
//   64 cell bytes unless the standard start, one per square a1..h8, value % 8: 0-2 Empty,
//     3-4 Black, 5-6 White, 7 Border with flag 32 (what ParseBoard leaves for an unknown
//     character), else Empty. Border squares and frame discs are positions the fast board
//     hands to the 10x10 rules; without them it keeps its own form until a move on the frame.
//   with flag 8, four bytes: which of the 14 inner frame cells (19, 20, 29, ..., 80) hold a disc,
//     and their colours. Rows 0 and 9 and the cells 10 and 89 always stay Border.
//   the moves, one byte each: the code itself (0..255: frame cells, codes past the board and
//     PassSquare included), or with flag 2 the index among the mover's legal moves; with flag 4
//     one byte of mover bits before every eight moves.
// After the start and after every move, the two boards, both sides' move counts and the black
// count must be identical, and the 22 cells that stop every walk must still hold Border.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "othello/board.h"
#include "othello/replay_board.h"
#include "fuzz_bytes.h"
#include "reference.h"
#include "support/random_game.h"

namespace {

using namespace wthorize;

constexpr size_t InnerFrameCells[14] = {19, 20, 29, 30, 39, 40, 49, 50, 59, 60, 69, 70, 79, 80};

void CheckStops(const TBoard& board) {
  for (size_t c = 0; c < 10; ++c) {
    FUZZ_CHECK(board[c] == Border);
    FUZZ_CHECK(board[90 + c] == Border);
  }
  FUZZ_CHECK(board[10] == Border && board[89] == Border);
}

void Compare(const TReplayBoard& fast, const TBoard& plain) {
  CheckStops(plain);
  const TBoard position = ReplayPosition(fast);
  FUZZ_CHECK(position == plain);
  FUZZ_CHECK(ReplayCountMoves(fast, TSide::Black) == CountMoves(plain, Black));
  FUZZ_CHECK(ReplayCountMoves(fast, TSide::White) == CountMoves(plain, White));
  FUZZ_CHECK(ReplayCountBlack(fast) == CountBlack(plain));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzBytes in{data, size};
  const uint8_t flags = in.Next();
  const bool standardStart = flags & 1, legalOnly = flags & 2, moverBits = flags & 4;
  const bool frameDiscs = flags & 8, borders = flags & 32;
  TSide mover = flags & 16 ? TSide::White : TSide::Black;

  TBoard plain = StandardStart;
  if (!standardStart) {
    for (int row = 1; row <= 8; ++row) {
      for (int column = 1; column <= 8; ++column) {
        static constexpr TCell Codes[8] = {Empty, Empty, Empty, Black, Black, White, White, Border};
        const TCell code = Codes[in.Next() % 8];
        plain[SquareAt(row, column)] = code == Border && !borders ? Empty : code;
      }
    }
  }
  if (frameDiscs) {
    unsigned present = in.Next();
    present |= unsigned{in.Next()} << 8;
    unsigned colours = in.Next();
    colours |= unsigned{in.Next()} << 8;
    for (unsigned k = 0; k < 14; ++k)
      if (present >> k & 1) plain[InnerFrameCells[k]] = colours >> k & 1 ? White : Black;
  }

  TReplayBoard fast;
  StartReplay(fast, plain);
  Compare(fast, plain);

  uint8_t bits = 0;
  for (int n = 0; !in.Empty() && n < 4096; ++n) {
    if (moverBits && n % 8 == 0) bits = in.Next();
    if (moverBits) mover = bits >> (n % 8) & 1 ? TSide::White : TSide::Black;
    const uint8_t byte = in.Next();
    TSquare move = TSquare{byte};
    if (legalOnly) {
      const std::vector<TSquare> legal = LegalMoves(plain, mover);
      if (!legal.empty()) move = legal[byte % legal.size()];
    }
    PlayMove(plain, CellOf(mover), CellOf(OtherSide(mover)), move);
    ReplayMove(fast, mover, move);
    Compare(fast, plain);
    if (!moverBits) mover = OtherSide(mover);
  }
  return 0;
}
