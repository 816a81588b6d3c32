// Shared fixture for tests that run a built program for real: a fresh temporary directory, files
// written into it, the program started there with standard output and standard error captured.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TProgramResult {
  std::string Stdout;
  std::string Stderr;
  int ExitStatus = -1;  // the exit status, or 128 + signal number when a signal ended it
};

struct TRunSetup {
  int TimeoutSeconds = 60;    // a program still running then is killed, and the test fails
  std::string StdoutPath;     // standard output goes to this file instead of being captured
  std::string Stdin;          // bytes on standard input (empty: /dev/null)
  bool ExpectSignal = false;  // a program ended by a signal is not a failure of the test
  // Runs in the child just before the program starts (close descriptors, drop rights, limits).
  std::function<void()> InChild;
};

class TempDirTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The directory's path, and the path of `name` in it.
  const std::string& Dir() const { return Dir_; }
  std::string PathOf(std::string_view name) const;

  void WriteFile(std::string_view name, std::string_view bytes) const;
  // The file's bytes; the test fails when it cannot be read.
  std::string ReadFile(std::string_view name) const;
  // The names in the directory, sorted (to see what a run left behind).
  std::vector<std::string> Entries() const;

  // Runs `program` with `args` in the directory and waits.
  TProgramResult Run(const std::string& program, const std::vector<std::string>& args = {},
                     const TRunSetup& setup = {}) const;

  // Runs the converter in the directory.
  TProgramResult RunWthorize(const std::vector<std::string>& args = {},
                             const TRunSetup& setup = {}) const {
    return Run(WTHORIZE_BINARY, args, setup);
  }

 private:
  std::string Dir_;
};

// Bytes written as a hex string ("14 02 01 01 ..."), for readable comparisons of binary output.
std::string Hex(std::string_view bytes);
