#include "ggf/move_text.h"

#include <string>

#include "io/ascii.h"
#include "io/failure.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "ParseMove";
// Enough of a damaged move text to recognise it; such a text can run to megabytes.
constexpr size_t ShownBytes = 40;

constexpr uint16_t SquareOf(char column, char row) {
  return uint8_t(10 * (row - '0') + static_cast<unsigned char>(ToUpperAscii(column)) - 64);
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const std::array<uint8_t, 256> ColumnCodes = [] {
  std::array<uint8_t, 256> codes{};
  for (unsigned c = 0; c < codes.size(); ++c)
    codes[c] = static_cast<uint8_t>(static_cast<unsigned char>(ToUpperAscii(char(c))) - 64);
  return codes;
}();

std::string_view MoveTextBeforeSlash(std::string_view text) {
  return text.substr(0, text.find('/'));
}

uint16_t ReadMoveText(std::string_view text) {
  // A character and a digit, then the end or "/": no "PA" can stand before the "/". The first
  // character must not be the "/" itself, which would leave nothing to read.
  if (text.size() >= 2) {
    const unsigned row = static_cast<unsigned char>(text[1]) - unsigned{'0'};
    if (row <= 9 && text[0] != '/' && (text.size() == 2 || text[2] == '/'))
      return uint8_t(10 * row + ColumnCodes[static_cast<unsigned char>(text[0])]);
  }
  text = MoveTextBeforeSlash(text);
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (ToUpperAscii(text[i]) == 'P' && ToUpperAscii(text[i + 1]) == 'A') return PassSquare;
  if (text.size() < 2 || !IsDigit(text[1])) return UnreadableMove;
  return SquareOf(text[0], text[1]);
}

void FailMoveText(std::string_view text) {
  text = MoveTextBeforeSlash(text);
  const std::string where =
      std::string(Where) + " while reading the move " + Quoted(text, ShownBytes);
  if (text.size() < 2) FailNumber(where, "The move has no row character");
  FailNumber(where, Quoted(text.substr(1, 1)) + " is not a valid row digit");
}

static_assert(SquareOf('f', '5') == 56 && SquareOf('D', '3') == 34 && SquareOf('z', '9') == 116);

}  // namespace wthorize
