#include "ggf/game_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
#ifdef __SSE2__
  const __m128i wanted = _mm_set1_epi8(c);
  for (; from + 16 <= size; from += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)))
      return from + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(found)));
  }
#endif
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
  const size_t need = name.size() + 1;
  size_t at = 0;
#ifdef __SSE2__
  // Sixteen places at a time, each tried on its first three bytes (for the two-byte names of
  // GGF: the whole name and its "["); a place that passes is then compared in full. Stops 16
  // places before the last three bytes, where the loop below goes on.
  const auto byteAt = [&](size_t k) { return k < name.size() ? name[k] : '['; };
  const size_t third = std::min<size_t>(2, name.size());
  const __m128i first = _mm_set1_epi8(name[0]), second = _mm_set1_epi8(byteAt(1)),
                last = _mm_set1_epi8(byteAt(third));
  const char* bytes = text.data();
  for (; at + third + 16 <= text.size(); at += 16) {
    const auto load = [&](size_t k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + k));
    };
    const __m128i hits = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(load(0), first), _mm_cmpeq_epi8(load(1), second)),
        _mm_cmpeq_epi8(load(third), last));
    for (unsigned places = static_cast<unsigned>(_mm_movemask_epi8(hits)); places != 0;
         places &= places - 1) {
      const size_t place = at + static_cast<size_t>(std::countr_zero(places));
      size_t k = 3;  // the bytes compared already, unless the name is longer than two
      while (k < need && place + k < text.size() && text[place + k] == byteAt(k)) ++k;
      if (k >= need) return place;
    }
  }
#endif
  // The bytes after the first are compared in place: tag names are two or three bytes long,
  // and the first byte of "]B" matches at the end of every tag.
  for (; at + need <= text.size(); ++at) {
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
  if (IsStandardBoard(gameText)) return TGameKind::Standard;
  const std::string_view type = GetTag(gameText, "TY");
  const size_t digits = type.find_first_of("0123456789");
  if (digits == std::string_view::npos) return TGameKind::OtherType;
  const size_t end = type.find_first_not_of("0123456789", digits);
  const std::string_view size =
      type.substr(digits, end == std::string_view::npos ? end : end - digits);
  return size == "8" ? TGameKind::OtherType : TGameKind::OtherBoardSize;
}

}  // namespace wthorize
