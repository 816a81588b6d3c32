#include "run_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void TempDirTest::SetUp() {
  // Under the test framework's temporary folder, which honours TEST_TMPDIR and TMPDIR.
  std::string pattern = ::testing::TempDir() + "wthorize-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
  Dir_ = pattern;
}

void TempDirTest::TearDown() {
  std::error_code ignored;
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
  EXPECT_TRUE(in.good()) << "cannot read " << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TProgramResult TempDirTest::Run(const std::string& program, const std::vector<std::string>& args,
                                int timeoutSeconds, const std::string& stdoutPath) const {
  TProgramResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (stdoutPath.empty()) {
      dup2(pipeFds[1], STDOUT_FILENO);
    } else {
      const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out < 0) _exit(125);
      dup2(out, STDOUT_FILENO);
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (chdir(Dir_.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  // The child is killed when it outlives the timeout, so a hang fails the test instead of CI.
  const pid_t watchdog = fork();
  if (watchdog == 0) {
    sleep(static_cast<unsigned>(timeoutSeconds));
    kill(child, SIGKILL);
    _exit(0);
  }
  char buffer[65536];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    result.Stdout.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  kill(watchdog, SIGKILL);
  waitpid(watchdog, nullptr, 0);
  if (WIFEXITED(status))
    result.ExitStatus = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) {
    result.ExitStatus = 128 + WTERMSIG(status);
    ADD_FAILURE() << program << " ended by signal " << WTERMSIG(status);
  }
  return result;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  char part[4];
  for (unsigned char c : bytes) {
    std::snprintf(part, sizeof part, text.empty() ? "%02X" : " %02X", c);
    text += part;
  }
  return text;
}
