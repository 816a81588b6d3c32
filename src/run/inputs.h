// The inputs of a run: the "*.ggf" entries of the working directory.
#pragma once

#include <string>
#include <vector>

#include "run/conversion.h"

namespace wthorize {

// A name that ends in ".ggf", ASCII letter case ignored.
bool MatchesGgf(std::string_view name);

// The names of the working directory's entries that match "*.ggf", every kind of entry and
// hidden ones included, in the order the directory listing yields them. A directory that
// cannot be opened or read for the listing is a failure (RunFailure), reported under the name
// `shownAs`; one that holds no such entry gives an empty list.
std::vector<TInput> ListGgfInputs(std::string_view shownAs = ".");

}  // namespace wthorize
