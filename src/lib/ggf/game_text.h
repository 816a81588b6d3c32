// GGF game texts: cutting them out of a line, reading their tags, picking the standard games.
//
// All results are views into the caller's text; nothing allocates or throws. Every function is
// linear in the bytes it looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wthorize {

// The part of a line not yet cut into game texts, with what is known of its first "(;".
struct TGameCutter {
  static constexpr size_t Unknown = static_cast<size_t>(-2);
  std::string_view Rest;
  size_t Open = Unknown;  // offset of the first "(;" in Rest, npos when there is none

  explicit TGameCutter(std::string_view line) : Rest(line) {}
};

// Cuts the next game text out of the rest and shortens it: the bytes between the first "(;" and
// the first ";)", the rest going on after that ";)". With no "(;" at all the text starts at the
// rest's second byte; with the first ";)" before the first "(;" the text is empty. With no ";)"
// the text is empty and the rest loses one byte; `*noMoreGames` (when given) is then set, since
// no later call on this rest can give a non-empty text.
std::string_view NextGame(TGameCutter& cutter, bool* noMoreGames = nullptr);

// The offset of the first `c` at or after `from` in `text`, or text.size(). Reads sixteen bytes
// a step where SSE2 is there, then eight, then one, as a game text is mostly short values
// between brackets; the byte loop alone gives the same result.
size_t FindByte(std::string_view text, size_t from, char c);

// The position of the first `name` directly followed by "[", or npos. Case matters, and the name
// need not start at a tag boundary.
size_t FindTag(std::string_view text, std::string_view name);

// The value of the first `name`[...] tag: the bytes up to the next "]", or to the end of the
// text when no "]" follows. Empty when the tag is absent.
std::string_view GetTag(std::string_view text, std::string_view name);

// What kind of game a game text holds, for the games that are passed over.
enum class TGameKind : uint8_t {
  Standard,        // standard 8x8 Othello
  NotOthello,      // the "GM" value is not "Othello" in any letter case
  OtherType,       // Othello on 8x8, but another type ("8r", "s8r18", ...) or no "TY" at all
  OtherBoardSize,  // the first number in the "TY" value is not 8 ("10", "s10r16", ...)
};

// The kind of the game text: Standard when the "GM" value is "Othello" in any letter case and
// IsStandardBoard holds.
TGameKind ClassifyGame(std::string_view gameText);

// The "TY" value is exactly "8".
bool IsStandardBoard(std::string_view gameText);

}  // namespace wthorize
