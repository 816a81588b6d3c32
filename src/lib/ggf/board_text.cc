#include "ggf/board_text.h"

namespace wthorize {

namespace {

// The leading integer of `text`: an optional sign and decimal digits, 0 when there are none.
// Saturates far beyond 8 instead of overflowing.
long LeadingInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < 1000000) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// Only the first 72 characters of the rows are read: eight rows of eight and seven spaces.
constexpr size_t BoardTextLimit = 72;

}  // namespace

bool ParseBoard(std::string_view text, TSide& sideToMove, TBoard& board) {
  // Nearly every game starts from the standard position, written the same way.
  constexpr std::string_view Standard =
      "8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- *";
  if (text == Standard) {
    sideToMove = TSide::Black;
    board = StandardStart;
    return true;
  }
  const size_t space = text.find(' ');
  const std::string_view size =
      space == std::string_view::npos ? std::string_view() : text.substr(0, space);
  if (LeadingInteger(size) != 8) return false;
  sideToMove = text.back() == '*' ? TSide::Black : TSide::White;
  // Between the first space and the last two characters (the space before the colour, and it).
  const size_t first = space + 1;
  const std::string_view cells =
      text.size() >= first + 2 ? text.substr(first, text.size() - first - 2) : std::string_view();
  board.fill(Border);
  unsigned cell = 11;
  for (size_t i = 0; i < cells.size() && i < BoardTextLimit; ++i) {
    const char c = cells[i];
    if (IsPlayingSquare(cell)) {
      if (c == '-')
        board[cell] = Empty;
      else if (c == '*')
        board[cell] = Black;
      else if (c == 'O')
        board[cell] = White;
    }
    cell += c == ' ' ? 2 : 1;
  }
  return true;
}

}  // namespace wthorize
