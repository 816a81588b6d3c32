/*
 * Builds the input list of a run from the working directory, in listing order and unsorted. Each
 * entry is tested by name alone, then wrapped by InputNamed, which sets the compression only when
 * decompression was asked for.
 */
#include "run/inputs.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "io/ascii.h"
#include "io/decompress.h"
#include "io/failure.h"
#include "io/files.h"

namespace wthorize {

namespace {
constexpr std::string_view Where = "ListGgfFiles";
}  // namespace

bool MatchesGgf(std::string_view name) { return EndsWithIgnoringAsciiCase(name, ".ggf"); }

TInput InputNamed(std::string_view name, bool decompress) {
  TInput input;
  input.Name = std::string(name);
  if (decompress) input.Compression = CompressionOfName(name);
  return input;
}

std::vector<TInput> ListGgfInputs(std::string_view shownAs, bool decompress) {
  std::vector<TInput> inputs;
  // The pointer closes the directory on every way out, also when an exception leaves the loop.
  std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir("."), closedir);
  if (!directory) {
    const int error = errno;
    FailFile(Where, "listing", shownAs, error);
  }
  for (;;) {
    // Cleared before each readdir, since the work on the previous entry may have left a value that
    // would pass for a listing error.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (!entry) break;
    if (MatchesGgf(entry->d_name) || (decompress && IsCompressedGgfName(entry->d_name)))
      inputs.push_back(InputNamed(entry->d_name, decompress));
  }
  // readdir ends the listing with a null both at its end and on an error; only errno tells.
  if (errno != 0) {
    const int error = errno;
    FailFile(Where, "listing", shownAs, error);
  }
  return inputs;
}

}  // namespace wthorize
