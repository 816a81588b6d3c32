#include "ggf/long_line.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace wthorize {

void HoldTextByte(TLongLineCutter& cutter, char byte) {
  TGrowableBytes& held = cutter.Held;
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
    cutter.Shortened = true;
  }
}

void HoldTextRun(TLongLineCutter& cutter, std::string_view run) {
  TGrowableBytes& held = cutter.Held;
  if (cutter.InBrackets) {
    held.append(run);
    return;
  }
  // Outside brackets: the run's last two bytes, with what the current run held before.
  if (run.size() >= 2) {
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
