#include "run/inputs.h"

#include <dirent.h>

#include "io/ascii.h"

namespace wthorize {

bool MatchesGgf(std::string_view name) { return EndsWithIgnoringAsciiCase(name, ".ggf"); }

std::vector<TInput> ListGgfInputs() {
  std::vector<TInput> inputs;
  DIR* directory = opendir(".");
  if (!directory) return inputs;
  while (const dirent* entry = readdir(directory))
    if (MatchesGgf(entry->d_name)) inputs.push_back(TInput{entry->d_name, {}, {}});
  closedir(directory);
  return inputs;
}

}  // namespace wthorize
