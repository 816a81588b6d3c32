// The next "]B[" or "]W[" move tag of a game text, read two ways: PeekMoveTag, a 32-byte look
// where SSE2 is there for the tag that nearly always stands right at the start of the rest, and
// SearchMoveTag, the general search that decides every other case. Whatever PeekMoveTag reads,
// SearchMoveTag reads the same from the same rest.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ggf/move_text.h"
#include "othello/types.h"

namespace wthorize {

struct TMoveTagRead {
  bool Read = false;   // a move tag was read
  uint16_t Move = 0;   // its square code, PassSquare, or UnreadableMove
  size_t ValueAt = 0;  // where its value starts
  size_t End = 0;      // the "]" after its value, or the end of the text: where the rest starts
};

// The general search: the first tag of `colour` ('B' or 'W') at or after `rest` (at `rest`
// itself without searching), its value running to the next "]" or the end of the text. Nothing
// is read when there is no such tag or its value is empty: the moves end there. An unreadable
// move text gives UnreadableMove.
TMoveTagRead SearchMoveTag(std::string_view text, size_t rest, char colour);

// The common case alone: `rest` starts with the tag of `colour`, whose value ends within the
// 32 bytes from `rest` (16 near the end of the text), is two bytes long or more and is in the
// common form of ReadMoveText ("f5", "f5//1.25") or starts with "PA" in any letter case.
// Anything else reads nothing, and so does every text without SSE2: the general search decides.
inline TMoveTagRead PeekMoveTag(std::string_view text, size_t rest, char colour) {
  TMoveTagRead tag;
#ifdef __SSE2__
  const char* const bytes = text.data();
  const size_t size = text.size();
  if (size - rest < 16) return tag;
  const __m128i closing = _mm_set1_epi8(']');
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + rest));
  // x86 is little-endian: the first byte is the lowest.
  const unsigned head = static_cast<unsigned>(_mm_cvtsi128_si32(chunk));
  unsigned closes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, closing)));
  if (size - rest >= 32) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + rest + 16));
    closes |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, closing))) << 16;
  }
  // Bit 0 is the tag's own "]"; bits 1 and 2 (the colour and "[") never are one.
  closes &= ~1u;
  // The value ends in the bytes looked at and holds at least the two bytes at 3 and 4 (neither
  // is "]").
  if ((head & 0xFFFFFFu) != (']' | unsigned(colour) << 8 | unsigned('[') << 16) || closes == 0 ||
      (closes & 8) != 0)
    return tag;
  const unsigned char first = static_cast<unsigned char>(head >> 24);
  const unsigned char second = static_cast<unsigned char>(bytes[rest + 4]);
  const unsigned row = second - unsigned{'0'};
  const char third = bytes[rest + 5];
  if (row <= 9 && first != '/' && (third == ']' || third == '/')) {
    // The common form: byte 5 ends the value or is "/".
    tag.Move = uint8_t(10 * row + ColumnCodes[first]);
  } else if ((first | 0x20) == 'p' && (second | 0x20) == 'a') {
    // "PA" in any letter case at the start: a pass, as the general reading finds it.
    tag.Move = PassSquare;
  } else {
    return tag;
  }
  tag.Read = true;
  tag.ValueAt = rest + 3;
  tag.End = rest + static_cast<size_t>(std::countr_zero(closes));
#else
  static_cast<void>(text), static_cast<void>(rest), static_cast<void>(colour);
#endif
  return tag;
}

}  // namespace wthorize
