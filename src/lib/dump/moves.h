// The moves of a WTHOR game record, on either board the format knows: 8x8 (board size 0 or 8 in
// the header: 68-byte records, square code 10 * row + column) and 10x10 (board size 10: 104-byte
// records, square code 12 * row + column). Both records hold 8 bytes of numbers and scores, then
// one byte per move, a zero byte ending the moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/findings.h"

namespace wthor_dump {

struct TBoardGeometry {
  unsigned Size = 8;       // squares per row and per column
  unsigned CodeBase = 10;  // square code = CodeBase * row + column, rows and columns from 1
  size_t RecordSize = 68;  // bytes of a game record
  size_t MoveBytes = 60;   // bytes of moves at the end of the record
};

inline constexpr TBoardGeometry Board8x8 = {8, 10, 68, 60};
inline constexpr TBoardGeometry Board10x10 = {10, 12, 104, 96};

// The board of a header's board size: 0 (old files) and 8 the 8x8 board, 10 the 10x10 board;
// nullptr for any other value.
const TBoardGeometry* BoardOfSize(uint8_t boardSize);

// True for the code of one of the board's squares.
bool IsSquare(const TBoardGeometry& board, unsigned code);

// a1 notation of a square: "f5" for 56 on 8x8, "j10" for 130 on 10x10; a code that is no square
// as "[code]" ("[19]").
std::string SquareName(const TBoardGeometry& board, uint8_t code);

// The moves of the move bytes of game `gameNumber` in a1 notation, up to the first zero byte.
// Findings: a byte before it that is no square, a non-zero byte after it.
std::vector<std::string> MoveList(const TBoardGeometry& board, std::string_view moveBytes,
                                  size_t gameNumber, TFindings& findings);

}  // namespace wthor_dump
