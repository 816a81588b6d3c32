#include "ggf/long_line.h"

namespace wthorize {

void HoldTextByte(TLongLineCutter& cutter, char byte) {
  std::string& held = cutter.Held;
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
    held[cutter.RunStart] = held[cutter.RunStart + 1];
    held[cutter.RunStart + 1] = byte;
  }
}

std::string_view ClosedText(TLongLineCutter& cutter) {
  if (!cutter.Held.empty()) cutter.Held.pop_back();  // the ";" of the ";)"
  return cutter.Held;
}

}  // namespace wthorize
