// The inputs of a run: the "*.ggf" entries of the working directory.
#pragma once

#include <string>
#include <vector>

#include "run/conversion.h"

namespace wthorize {

// A name that ends in ".ggf", ASCII letter case ignored.
bool MatchesGgf(std::string_view name);

// An input named `name`: with `decompress`, an archive named like "x.ggf.gz" is decoded as it is
// read.
TInput InputNamed(std::string_view name, bool decompress);

// The names of the working directory's entries that match "*.ggf", every kind of entry and
// hidden ones included, in the order the directory listing yields them. A directory that
// cannot be opened or read for the listing is a failure (RunFailure), reported under the name
// `shownAs`; one that holds no such entry gives an empty list. With `decompress`, the compressed
// archives "*.ggf.gz", "*.ggf.bz2" and "*.ggf.xz" are taken too, in the same listing order.
std::vector<TInput> ListGgfInputs(std::string_view shownAs = ".", bool decompress = false);

}  // namespace wthorize
