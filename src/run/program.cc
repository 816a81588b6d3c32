#include "run/program.h"

#include <new>

#include "io/console.h"
#include "io/failure.h"
#include "run/inputs.h"

namespace wthorize {

void ConvertWorkingDirectory(const TRunOptions& options) {
  RunConversion(ListGgfInputs(), {}, options);
}

int RunWthorize() {
  RunFailure failure(FailureKind::InputOutput, "", "");
  try {
    ConvertWorkingDirectory();
    FlushConsole();
    return 0;
  } catch (const RunFailure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = RunFailure(FailureKind::OutOfMemory, "the conversion run", "Not enough memory");
  }
  try {
    FlushConsole();
  } catch (const RunFailure&) {
    DiscardConsole();  // standard output itself failed; the report is still tried below
  }
  WriteConsoleNow(FailureReport(failure));
  return 1;
}

}  // namespace wthorize
