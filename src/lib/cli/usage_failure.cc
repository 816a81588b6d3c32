/*
 * Throws usage failures and words them for standard error; only the message is escaped, the
 * program's name goes in as given.
 */
#include "cli/usage_failure.h"

#include "io/shown.h"

namespace wthorize::cli {

void FailUsage(std::string message) { throw UsageFailure(std::move(message)); }

std::string UsageErrorText(std::string_view program, std::string_view message) {
  const std::string name(program);
  return name + ": " + Shown(message) + "\nTry '" + name + " --help' for more information.\n";
}

}  // namespace wthorize::cli
