// bench_measure [-t SECONDS] RESULT-FILE PROGRAM [ARGS...]: runs PROGRAM and records its cost.
//
// Writes one line to RESULT-FILE: "<wall seconds> <peak resident KiB> <user seconds> <system
// seconds> <exit status>". The wall time runs from just before the fork to the moment the child
// has been reaped; the peak resident set and the CPU times are the child's, from wait4(2). With
// -t the child is killed after SECONDS of wall time and the status reads "timeout". The child
// inherits standard input, output and error. Exits with 0 when the line was written.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  double timeout = 0;
  if (argc > 2 && std::string(argv[1]) == "-t") {
    timeout = std::atof(argv[2]);
    first = 3;
  }
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: bench_measure [-t SECONDS] RESULT-FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  const char* resultFile = argv[first];
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("bench_measure: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[first + 1], argv + first + 1);
    std::fprintf(stderr, "bench_measure: cannot run %s: %s\n", argv[first + 1],
                 std::strerror(errno));
    _exit(127);
  }
  // A watchdog kills the child at the timeout; the wait itself blocks, so the wall time ends
  // the moment the child is reaped.
  std::atomic<bool> reaped = false, timedOut = false;
  if (timeout > 0) {
    std::thread([child, timeout, &reaped, &timedOut] {
      std::this_thread::sleep_for(std::chrono::duration<double>(timeout));
      if (!reaped) {
        timedOut = true;
        kill(child, SIGKILL);
      }
    }).detach();
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) != child) {
    if (errno != EINTR) {
      std::perror("bench_measure: wait4");
      return 2;
    }
  }
  reaped = true;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::string exit;
  if (timedOut)
    exit = "timeout";
  else if (WIFEXITED(status))
    exit = std::to_string(WEXITSTATUS(status));
  else
    exit = "signal" + std::to_string(WTERMSIG(status));
  std::FILE* out = std::fopen(resultFile, "w");
  if (!out) {
    std::perror("bench_measure: result file");
    return 2;
  }
  std::fprintf(out, "%.6f %ld %.6f %.6f %s\n", wall, usage.ru_maxrss, Seconds(usage.ru_utime),
               Seconds(usage.ru_stime), exit.c_str());
  if (std::fclose(out) != 0) return 2;
  return 0;
}
