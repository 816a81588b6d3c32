// A run stopped from outside: SIGINT, SIGTERM or SIGHUP.
//
// The handler only records the signal; the run looks at it where it commits a game, reads a
// block or writes a line, and leaves by throwing RunStopped on its own thread, so that the
// temporary outputs are removed and the old outputs stay as they were, by the same unwinding as
// a failure. A second signal of the same kind ends the process at once (the handler is reset
// once it ran), for a run that is stuck where it cannot look; what that leaves behind is
// cleaned up by the next run.
#pragma once

#include <atomic>
#include <exception>

namespace wthorize {

struct RunStopped : std::exception {
  int Signal;
  explicit RunStopped(int signal) : Signal(signal) {}
  const char* what() const noexcept override { return "stopped by a signal"; }
};

// The signal that asked the run to stop, 0 while none did.
extern std::atomic<int> StopSignal;
// Set with StopSignal (after it), for code that watches a flag rather than a signal number: a
// long endgame solve on the run's thread. Whoever sees it set and loads it again with acquire
// then sees StopSignal.
extern std::atomic<bool> StopRequested;

// Installs the handlers of SIGINT, SIGTERM and SIGHUP (without SA_RESTART, so that a blocked
// write returns and the run can look at the request).
void CatchStopSignals() noexcept;

// Throws RunStopped when a stop was asked for.
inline void ThrowIfStopped() {
  if (const int signal = StopSignal.load(std::memory_order_relaxed)) throw RunStopped(signal);
}

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
const char* StopSignalName(int signal) noexcept;

}  // namespace wthorize
