#include "run/jobs.h"

#include <sched.h>

#include <thread>

namespace wthorize {

unsigned DefaultJobs() {
  // A process started under taskset or in a container limited to some cores must not start a
  // thread per core of the machine.
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace wthorize
