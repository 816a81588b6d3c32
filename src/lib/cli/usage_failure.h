// A wrong command line as a failure: thrown once, where it is found, with the one line that says
// what is wrong; caught only at a program's entry, which writes UsageErrorText to standard error
// and exits 2. Nothing has been opened or created by then.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace wthorize::cli {

struct UsageFailure : std::exception {
  std::string Message;  // "unrecognized option '--foo'": lower-case, no program name
  explicit UsageFailure(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
};

// Throws the usage failure of `message`.
[[noreturn]] void FailUsage(std::string message);

// What a program writes for a wrong command line: "PROGRAM: MESSAGE" (any control byte left in
// the message escaped as io's Shown does) and "Try 'PROGRAM --help' for more information.", each
// line ended by '\n'.
std::string UsageErrorText(std::string_view program, std::string_view message);

}  // namespace wthorize::cli
