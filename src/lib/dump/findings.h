// What the checks found wrong in one file: every finding counted, the first MaxMessages kept as
// messages that name the record ("game 3: ...", "name 0: ...").
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace wthor_dump {

struct TFindings {
  std::vector<std::string> Messages;  // the first MaxMessages findings
  size_t Count = 0;                   // all findings, also those beyond MaxMessages
};

inline constexpr size_t MaxMessages = 100;

// Counts a finding and keeps its message while fewer than MaxMessages are kept.
inline void Note(TFindings& findings, std::string message) {
  if (findings.Messages.size() < MaxMessages) findings.Messages.push_back(std::move(message));
  ++findings.Count;
}

}  // namespace wthor_dump
