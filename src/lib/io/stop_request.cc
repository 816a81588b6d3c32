/*
 * Records a stop signal in two atomics for the run to poll: CatchStopSignals installs RecordStop,
 * which stores the number first and then the flag.
 */
#include "io/stop_request.h"

#include <signal.h>

#include <initializer_list>

namespace wthorize {

std::atomic<int> StopSignal{0};
std::atomic<bool> StopRequested{false};

// A lock taken inside the handler could deadlock with the thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

namespace {

extern "C" void RecordStop(int signal) {
  StopSignal.store(signal, std::memory_order_relaxed);
  StopRequested.store(true, std::memory_order_release);
}

}  // namespace

void CatchStopSignals() noexcept {
  struct sigaction action {};
  action.sa_handler = RecordStop;
  action.sa_flags = SA_RESETHAND;
  // With nothing else blocked, SIGTERM can interrupt the handler of SIGINT; StopSignal keeps the
  // last number stored.
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

const char* StopSignalName(int signal) noexcept {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace wthorize
