/*
 * Collects text piece by piece in a growing buffer: bracketed values are kept whole, while each
 * run outside brackets shrinks to its last two bytes. RunStart marks where the current run begins
 * in the buffer, so both ways of adding text can replace its tail.
 */
#include "ggf/long_line.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wthorize {

void TTextBytes::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (Size_ + bytes.size() > Capacity_) {
    const size_t capacity =
        std::max({Size_ + bytes.size(), size_t{256}, Capacity_ + Capacity_ / 2});
    char* grown = static_cast<char*>(std::realloc(Data_, capacity));
    if (!grown) throw std::bad_alloc();
    Data_ = grown;
    Capacity_ = capacity;
  }
  std::memcpy(Data_ + Size_, bytes.data(), bytes.size());
  Size_ += bytes.size();
}

void HoldTextByte(TLongLineCutter& cutter, char byte) {
  TTextBytes& held = cutter.Held;
  if (cutter.InBrackets) {
    held.push_back(byte);
    if (byte == ']') {
      cutter.InBrackets = false;
      cutter.RunStart = held.size();
    }
    return;
  }
  if (byte == '[' || byte == ']') {
    held.push_back(byte);
    cutter.InBrackets = byte == '[';
    cutter.RunStart = held.size();
    return;
  }
  // A run outside brackets keeps its last two bytes.
  if (held.size() - cutter.RunStart < 2) {
    held.push_back(byte);
  } else {
    // The older byte drops out: "PB" followed by "W" leaves "BW".
    held[cutter.RunStart] = held[cutter.RunStart + 1];
    held[cutter.RunStart + 1] = byte;
    cutter.Shortened = true;
  }
}

// `run` must be non-empty and hold no bracket, because inside brackets it is appended without a
// search for "]".
void HoldTextRun(TLongLineCutter& cutter, std::string_view run) {
  TTextBytes& held = cutter.Held;
  if (cutter.InBrackets) {
    held.append(run);
    return;
  }
  // Outside brackets: the run's last two bytes, with what the current run held before.
  if (run.size() >= 2) {
    // Counted before the resize: one byte held plus two new ones makes 3, so one is lost.
    cutter.Shortened |= held.size() - cutter.RunStart + run.size() > 2;
    held.resize(cutter.RunStart);
    held.append(run.substr(run.size() - 2));
    return;
  }
  HoldTextByte(cutter, run[0]);
}

std::string_view ClosedText(TLongLineCutter& cutter) {
  if (!cutter.Held.empty()) cutter.Held.pop_back();  // the ";" of the ";)"
  return cutter.Held.view();
}

}  // namespace wthorize
