// The year a GGS game was played, from its "DT" tag, for --by-year.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wthorize {

// The year of a "DT" value in either form that GGS archives hold, "2003.12.15_01:10:17.MET"
// and "2000-4-16 11:13 EST": four digits (not 0000), "." or "-", a month of one or two digits
// from 1 to 12, and the same separator again. Nothing for any other value, an empty one
// included.
std::optional<uint16_t> YearOfDate(std::string_view date);

}  // namespace wthorize
