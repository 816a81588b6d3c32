// Where a line of a batch ends: at its LF, or at the first byte 26, which ends the input. Both
// are found in one pass over the bytes, so that the end-of-file mark costs no scan of its own:
// FindLineEnd reads 32 bytes a step where SSE2 is there, FindLineEndPlain one byte a step, and
// both give the same offset for every text.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wthorize {

inline constexpr char EndOfFileMark = '\x1a';

// The offset of the first LF or byte 26 at or after `from` in `text`, or text.size().
inline size_t FindLineEndPlain(std::string_view text, size_t from) {
  for (size_t at = from; at < text.size(); ++at)
    if (text[at] == '\n' || text[at] == EndOfFileMark) return at;
  return text.size();
}

inline size_t FindLineEnd(std::string_view text, size_t from) {
#ifdef __SSE2__
  const char* const bytes = text.data();
  const size_t size = text.size();
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i mark = _mm_set1_epi8(EndOfFileMark);
  const auto ends = [&](size_t at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, lineFeed), _mm_cmpeq_epi8(chunk, mark))));
  };
  size_t at = from;
  for (; at + 32 <= size; at += 32) {
    const unsigned found = ends(at) | ends(at + 16) << 16;
    if (found != 0) return at + static_cast<size_t>(std::countr_zero(found));
  }
  if (at + 16 <= size) {
    if (const unsigned found = ends(at); found != 0)
      return at + static_cast<size_t>(std::countr_zero(found));
    at += 16;
  }
  return FindLineEndPlain(text, at);
#else
  return FindLineEndPlain(text, from);
#endif
}

}  // namespace wthorize
