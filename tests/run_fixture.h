// Shared fixture for tests that run a built program for real: a fresh temporary directory, files
// written into it, the program started there with standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

struct TProgramResult {
  std::string Stdout;
  int ExitStatus = -1;  // the exit status, or 128 + signal number when a signal ended it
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

  // Runs `program` with `args` in the directory and waits (at most `timeoutSeconds`: a program
  // still running then is killed, and the test fails). Standard output is captured, or goes to
  // the file `stdoutPath` when one is given.
  TProgramResult Run(const std::string& program, const std::vector<std::string>& args = {},
                     int timeoutSeconds = 60, const std::string& stdoutPath = "") const;

  // Runs the converter in the directory.
  TProgramResult RunWthorize() const { return Run(WTHORIZE_BINARY); }

 private:
  std::string Dir_;
};

// Bytes written as a hex string ("14 02 01 01 ..."), for readable comparisons of binary output.
std::string Hex(std::string_view bytes);
