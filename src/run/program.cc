#include "run/program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "io/console.h"
#include "io/failure.h"
#include "run/inputs.h"

namespace wthorize {

void PrepareProcess() noexcept {
  // A descriptor 0, 1 or 2 that the caller closed would be the next one a file gets: the database
  // would receive the report. /dev/null takes each closed one's place first.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) close(opened);  // cannot happen while fd is the lowest free
    }
  // A closed pipe or a file size limit then fails the write that meets it, which the run reports,
  // instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void ConvertWorkingDirectory(const TRunOptions& options) {
  RunConversion([] { return ListGgfInputs(); }, {}, options);
}

int RunWthorize() {
  PrepareProcess();
  RunFailure failure(FailureKind::InputOutput, "", "");
  try {
    ConvertWorkingDirectory();
    return 0;
  } catch (const RunFailure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = RunFailure(FailureKind::OutOfMemory, "the conversion run", "Not enough memory");
  }
  WriteConsoleNow(FailureReport(failure));
  return 1;
}

}  // namespace wthorize
