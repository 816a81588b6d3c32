// Cutting a line that is too long to be held into game texts, piece by piece, in bounded memory.
//
// The game texts are exactly those that NextGame (ggf/game_text.h) cuts out of the whole line,
// in the same order, and each reads (ClassifyGame, ReadGame) as the whole text does; what is held
// is only what can still become part of a game text:
// - after a ";)" (or at the line's start) the bytes up to the next "(;" or ";)": a text that
//   begins at the rest's second byte when the rest holds no "(;" at all. Such texts wait for the
//   line's end, since a "(;" later in the line makes them empty; a "(;" drops them at once;
// - after a "(;", the text up to its ";)"; texts closed after a "(;" are handed on at once.
// Within a text, a run of bytes outside brackets (after a "]", or the text's start, up to the
// next "[") is held as its last two bytes only: of such a run, the game reading only ever looks
// at the two bytes that name a tag ("PB[") and at a run of one byte between "]" and "[" (a move
// tag, "]B["). A long text that is made of tags is held in full: it costs its own length.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/growable_bytes.h"

namespace wthorize {

struct TLongLineCutter {
  enum class TMode : unsigned char { RestStart, NoOpen, InText };
  TMode Mode = TMode::RestStart;  // RestStart: the next byte is the rest's first, passed over
  char Previous = 0;              // the byte before, within the rest (0 at its start)
  TGrowableBytes Held;                // the text being cut, its runs outside brackets cut short
  size_t RunStart = 0;            // where the current run outside brackets starts in Held
  bool InBrackets = false;
  bool Shortened = false;  // a run of the text being cut was cut short
  struct TWaitingText {
    std::string Text;
    bool Shortened = false;
  };
  std::vector<TWaitingText> Waiting;  // texts closed before any "(;": handed on at the line's end
};

// Feeds the next piece of the line; calls onText(std::string_view text, bool shortened) for each
// game text that is certain (empty texts are not handed on); `shortened` when a run of it was cut
// short, so that its bytes are not the line's own (they read alike; it is set too when the last
// run before the ";)" has two bytes or more, as the ";" is held before it is known to close).
// The text is valid during the call only.
template <typename OnText>
void FeedLongLine(TLongLineCutter& cutter, std::string_view piece, OnText&& onText);

// The line has ended: hands on the texts that waited, and makes the cutter ready for a new line.
template <typename OnText>
void EndLongLine(TLongLineCutter& cutter, OnText&& onText);

// Implementation.

// Starts holding a text afresh, in `mode`.
inline void StartHeldText(TLongLineCutter& cutter, TLongLineCutter::TMode mode) {
  cutter.Mode = mode;
  cutter.Held.clear();
  cutter.RunStart = 0;
  cutter.InBrackets = false;
  cutter.Shortened = false;
}

// Holds one byte of a text, cutting a run outside brackets short.
void HoldTextByte(TLongLineCutter& cutter, char byte);

// The text closed at a ";)" whose ";" was held last.
std::string_view ClosedText(TLongLineCutter& cutter);

// Whether the byte can change what the cutter holds or where a text starts or ends.
inline constexpr auto LongLineMarks = [] {
  std::array<bool, 256> marks{};
  for (const unsigned char c : {'(', ';', ')', '[', ']'}) marks[c] = true;
  return marks;
}();

// Holds a run of bytes none of which is a mark, all at once.
void HoldTextRun(TLongLineCutter& cutter, std::string_view run);

template <typename OnText>
void FeedLongLine(TLongLineCutter& cutter, std::string_view piece, OnText&& onText) {
  using TMode = TLongLineCutter::TMode;
  for (size_t at = 0; at < piece.size(); ++at) {
    // A run of bytes that are no marks, held at once (the rest's first byte aside).
    if (cutter.Mode != TMode::RestStart && !LongLineMarks[static_cast<unsigned char>(piece[at])]) {
      size_t end = at + 1;
      while (end < piece.size() && !LongLineMarks[static_cast<unsigned char>(piece[end])]) ++end;
      HoldTextRun(cutter, piece.substr(at, end - at));
      cutter.Previous = piece[end - 1];
      at = end - 1;
      continue;
    }
    const char byte = piece[at];
    const char previous = cutter.Previous;
    cutter.Previous = byte;
    if (cutter.Mode == TMode::RestStart) {  // the rest's first byte: never part of a text
      StartHeldText(cutter, TMode::NoOpen);
      continue;
    }
    if (previous == ';' && byte == ')') {
      // A text closed. Before any "(;" it waits (it may yet be empty); after one it is certain.
      // A ";" that also closed a "(;" just before leaves the text empty.
      if (cutter.Mode == TMode::NoOpen) {
        cutter.Waiting.push_back({std::string(ClosedText(cutter)), cutter.Shortened});
      } else if (!cutter.Held.empty()) {
        const std::string_view text = ClosedText(cutter);
        if (!text.empty()) onText(text, cutter.Shortened);
      }
      cutter.Mode = TMode::RestStart;
      cutter.Previous = 0;
      continue;
    }
    if (cutter.Mode == TMode::NoOpen && previous == '(' && byte == ';') {
      // The rest holds a "(;": the texts that waited are empty, the text starts after it.
      cutter.Waiting.clear();
      StartHeldText(cutter, TMode::InText);
      continue;
    }
    HoldTextByte(cutter, byte);
  }
}

template <typename OnText>
void EndLongLine(TLongLineCutter& cutter, OnText&& onText) {
  for (const TLongLineCutter::TWaitingText& waiting : cutter.Waiting)
    if (!waiting.Text.empty()) onText(std::string_view(waiting.Text), waiting.Shortened);
  cutter = TLongLineCutter();
}

}  // namespace wthorize
