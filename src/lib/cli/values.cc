/*
 * Parses option numbers within bounds and words the refusal of a value.
 */
#include "cli/values.h"

#include "io/shown.h"

namespace wthorize::cli {

std::optional<unsigned long> ParseNumber(std::string_view text, unsigned long lowest,
                                         unsigned long highest) {
  if (text.empty()) return std::nullopt;
  unsigned long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<unsigned long>(c - '0');
    // Tested before the multiplication, so value never passes highest. With highest 64 and value
    // 6, digit 4 is taken, as (64 - 4) / 10 is 6, but 5 is refused, as 59 / 10 is 5.
    if (digit > highest || value > (highest - digit) / 10) return std::nullopt;  // no overflow
    value = value * 10 + digit;
  }
  if (value < lowest) return std::nullopt;
  return value;
}

std::string NeedsMessage(std::string_view name, std::string_view wanted,
                         std::string_view argument, TShow show) {
  return "option '--" + std::string(name) + "' needs " + std::string(wanted) + ", not '" +
         (show ? show : Shown)(argument) + "'";
}

}  // namespace wthorize::cli
