/*
 * Gives each test its own directory and runs a program inside it as a real child process. SetUp
 * makes the directory that the file helpers and Run then build their paths on, and TearDown
 * removes it. Run forks the program with its streams on pipes, forks a second process as a timer,
 * drains both outputs to their end and only then collects the exit status.
 */
#include "run_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void TempDirTest::SetUp() {
  // Under the test framework's temporary folder, which honours TEST_TMPDIR and TMPDIR.
  std::string pattern = ::testing::TempDir() + "wthorize-test-XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards the pattern is the real path.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
  Dir_ = pattern;
}

void TempDirTest::TearDown() {
  std::error_code ignored;
  // A test may have taken away the directory's permissions, which would keep its entries from
  // being removed.
  std::filesystem::permissions(Dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(Dir_, ignored);
}

std::string TempDirTest::PathOf(std::string_view name) const {
  return Dir_ + "/" + std::string(name);
}

void TempDirTest::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << name;
}

std::string TempDirTest::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  // EXPECT rather than ASSERT, which needs a function returning void.
  EXPECT_TRUE(in.good()) << "cannot read " << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> TempDirTest::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Dir_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

TProgramResult TempDirTest::Run(const std::string& program, const std::vector<std::string>& args,
                                const TRunSetup& setup) const {
  TProgramResult result;
  int out[2], err[2], in[2];
  if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (setup.StdoutPath.empty()) {
      dup2(out[1], STDOUT_FILENO);
    } else {
      // Opened before the chdir, so a relative path starts from the test process's own working
      // directory.
      const int file = open(setup.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (file < 0) _exit(125);
      dup2(file, STDOUT_FILENO);
      close(file);
    }
    dup2(err[1], STDERR_FILENO);
    if (setup.Stdin.empty()) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      close(null);
    } else {
      dup2(in[0], STDIN_FILENO);
    }
    // Left open, in[1] would keep the program from ever seeing the end of its input.
    for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) close(fd);
    if (chdir(Dir_.c_str()) != 0) _exit(126);
    // An ignored signal stays ignored across exec.
    signal(SIGPIPE, SIG_DFL);
    if (setup.InChild) setup.InChild();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  // Until these write ends are closed, reads never report end of file. Closing them before the
  // second fork keeps the timer from holding copies.
  close(out[1]);
  close(err[1]);
  close(in[0]);
  if (!setup.Stdin.empty() &&
      write(in[1], setup.Stdin.data(), setup.Stdin.size()) != ssize_t(setup.Stdin.size()))
    ADD_FAILURE() << "cannot write standard input";
  close(in[1]);
  // The child is killed when it outlives the timeout, so a hang fails the test instead of CI.
  const pid_t watchdog = fork();
  if (watchdog == 0) {
    sleep(static_cast<unsigned>(setup.TimeoutSeconds));
    kill(child, SIGKILL);
    _exit(0);
  }
  // Both pipes are watched together, since a program blocked on one full pipe would never finish
  // the other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.Stdout, &result.Stderr};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  kill(watchdog, SIGKILL);
  waitpid(watchdog, nullptr, 0);
  if (WIFEXITED(status)) {
    result.ExitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A timeout's SIGKILL (9) gives 137.
    result.ExitStatus = 128 + WTERMSIG(status);
    if (!setup.ExpectSignal) ADD_FAILURE() << program << " ended by signal " << WTERMSIG(status);
  }
  return result;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  char part[4];
  // Unsigned, so that 0xFF prints as FF and is not sign-extended; part holds a space, two digits
  // and the terminator.
  for (unsigned char c : bytes) {
    std::snprintf(part, sizeof part, text.empty() ? "%02X" : " %02X", c);
    text += part;
  }
  return text;
}
