#include "ggf/game_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "io/ascii.h"

namespace wthorize {

namespace {

// The position of the first `first` directly followed by `second`, or npos. It looks for the
// second byte: the closing brackets of ";)" and "(;" stand almost nowhere else in GGF, whereas a
// line of "(;(;(;..." is full of ";" and would stop a search for ";" at every other byte.
size_t FindMarker(std::string_view text, char first, char second) {
  for (size_t at = 1; at < text.size(); ++at) {
    const void* found = std::memchr(text.data() + at, second, text.size() - at);
    if (!found) break;
    at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    if (text[at - 1] == first) return at - 1;
  }
  return std::string_view::npos;
}

}  // namespace

size_t FindByte(std::string_view text, size_t from, char c) {
  const char* bytes = text.data();
  const size_t size = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const uint64_t pattern = Ones * static_cast<unsigned char>(c);
    for (; from + 8 <= size; from += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + from, 8);
      const uint64_t x = word ^ pattern;
      // The lowest marked byte is the first that equals c (marks above it may be false).
      if (const uint64_t found = (x - Ones) & ~x & Highs)
        return from + static_cast<size_t>(std::countr_zero(found) >> 3);
    }
  }
  while (from < size && bytes[from] != c) ++from;
  return from;
}

std::string_view NextGame(TGameCutter& cutter, bool* noMoreGames) {
  constexpr size_t None = std::string_view::npos;
  std::string_view& rest = cutter.Rest;
  const size_t close = FindMarker(rest, ';', ')');
  if (close == None) {
    if (noMoreGames) *noMoreGames = true;
    if (!rest.empty()) {
      rest.remove_prefix(1);
      if (cutter.Open != None) cutter.Open = TGameCutter::Unknown;
    }
    return {};
  }
  // The first "(;" is remembered while it lies ahead, so that a line of many ";)" before one
  // late "(;" is searched once, not once per ";)".
  if (cutter.Open == TGameCutter::Unknown) cutter.Open = FindMarker(rest, '(', ';');
  const size_t open = cutter.Open;
  std::string_view text;
  if (open == None) {
    if (close > 1) text = rest.substr(1, close - 1);
  } else if (open + 2 < close) {
    text = rest.substr(open + 2, close - open - 2);
  }
  rest.remove_prefix(close + 2);
  // An opening before the closing is used up; one after it stays ahead (it cannot overlap).
  if (open != None) cutter.Open = open > close ? open - close - 2 : TGameCutter::Unknown;
  return text;
}

size_t FindTag(std::string_view text, std::string_view name) {
  if (name.empty()) return text.find('[');
  // The bytes after the first are compared in place: tag names are two or three bytes long,
  // and the first byte of "]B" matches at the end of every tag.
  const size_t need = name.size() + 1;
  for (size_t at = 0; at + need <= text.size(); ++at) {
    const void* hit = std::memchr(text.data() + at, name[0], text.size() - need + 1 - at);
    if (!hit) break;
    at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    size_t k = 1;
    while (k < name.size() && text[at + k] == name[k]) ++k;
    if (k == name.size() && text[at + k] == '[') return at;
  }
  return std::string_view::npos;
}

std::string_view GetTag(std::string_view text, std::string_view name) {
  const size_t at = FindTag(text, name);
  if (at == std::string_view::npos) return {};
  std::string_view value = text.substr(at + name.size() + 1);
  return value.substr(0, value.find(']'));
}

bool IsStandardBoard(std::string_view gameText) { return GetTag(gameText, "TY") == "8"; }

TGameKind ClassifyGame(std::string_view gameText) {
  if (!EqualIgnoringAsciiCase(GetTag(gameText, "GM"), "OTHELLO")) return TGameKind::NotOthello;
  const std::string_view type = GetTag(gameText, "TY");
  if (type == "8") return TGameKind::Standard;
  const size_t digits = type.find_first_of("0123456789");
  if (digits == std::string_view::npos) return TGameKind::OtherType;
  const size_t end = type.find_first_not_of("0123456789", digits);
  const std::string_view size = type.substr(digits, end == std::string_view::npos ? end : end - digits);
  return size == "8" ? TGameKind::OtherType : TGameKind::OtherBoardSize;
}

bool IsStandardOthello(std::string_view gameText) {
  constexpr std::string_view Othello = "OTHELLO";
  const std::string_view game = GetTag(gameText, "GM");
  return EqualIgnoringAsciiCase(game, Othello) && IsStandardBoard(gameText);
}

}  // namespace wthorize
