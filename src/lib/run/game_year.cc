/*
 * Reads the date from left to right and gives up at the first part that does not fit, without
 * looking past the second separator.
 */
#include "run/game_year.h"

namespace wthorize {

namespace {
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<uint16_t> YearOfDate(std::string_view date) {
  if (date.size() < 7) return std::nullopt;
  unsigned year = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (!IsDigit(date[i])) return std::nullopt;
    year = year * 10 + static_cast<unsigned>(date[i] - '0');
  }
  const char separator = date[4];
  if (year == 0 || (separator != '.' && separator != '-')) return std::nullopt;
  size_t at = 5;
  unsigned month = 0;
  // Stops after two digits, so that in "2003.123." `at` rests on the 3, which is no separator, and
  // the date is refused.
  while (at < date.size() && at < 7 && IsDigit(date[at]))
    month = month * 10 + static_cast<unsigned>(date[at++] - '0');
  if (at == 5 || month < 1 || month > 12 || at >= date.size() || date[at] != separator)
    return std::nullopt;
  return static_cast<uint16_t>(year);
}

}  // namespace wthorize
