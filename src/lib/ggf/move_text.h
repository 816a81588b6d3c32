// Move texts of the "]B[" and "]W[" tags: "f5", "D3/1.5", "pass", "PA//0.1", ...
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "othello/types.h"

namespace wthorize {

// What ReadMoveText gives for a text whose row is no digit (outside every byte code).
inline constexpr uint16_t UnreadableMove = 256;

// A move text as a square code, PassSquare when it holds "PA" in any letter case before its first
// "/", or UnreadableMove when the second character before that "/" is no decimal digit. The
// column comes from the first character (A = 1, letter case ignored), the row from the second;
// the code is 10 * row + column modulo 256. The texts GGF writes ("f5", "f5//1.20") are read
// without the general search. Does not allocate or throw.
uint16_t ReadMoveText(std::string_view text);

// What a move text's first character adds to its square code: the column, "a" and "A" giving 1,
// any other byte its code less 64 (modulo 256), as the general reading computes it.
extern const std::array<uint8_t, 256> ColumnCodes;

// The text before the first "/": what the failure report quotes.
std::string_view MoveTextBeforeSlash(std::string_view text);

// Throws the failed number conversion of the move text `text`, which names the character that
// is no row digit; a long damaged text is quoted cut short.
[[noreturn]] void FailMoveText(std::string_view text);

}  // namespace wthorize
