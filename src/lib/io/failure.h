// How every failure of a conversion ends the run.
//
// A failing operation throws RunFailure; nothing in the converter catches it except the
// program's entry (and tests and fuzz harnesses, which need to observe a failure without the
// process exiting). The entry flushes pending output, prints FailureReport and exits 1.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace wthorize {

enum class FailureKind { InputOutput, NumberConversion, OutOfMemory };

struct RunFailure : std::exception {
  FailureKind Kind;
  std::string Where;    // where it arose, e.g. ScanGgfFile while opening "x.ggf"
  std::string Message;  // the reason, e.g. the operating system's for a file operation
  // The line for standard error without the program's name, in the operating system's own
  // words ("cannot create GGS_2002.wtb: Read-only file system"); empty where Where and Message
  // say it.
  std::string Brief;
  // Where in the run's inputs it arose, added where the run catches it on its way out: the input
  // being read when it is a failure of that input (its file, or a move text it holds), and for
  // a move text that cannot be read its line and the text. Empty and 0 otherwise.
  std::string Input;
  uint64_t Line = 0;
  std::string MoveText;
  // Thrown by a game's effects (a full disk, the solve cache), not by the reading of the input.
  bool OfEffects = false;
  // The file could not be opened for reading (OpenInputFile): none of it was read.
  bool NotOpened = false;
  RunFailure(FailureKind kind, std::string where, std::string message, std::string brief = {});
  const char* what() const noexcept override { return Message.c_str(); }
};

// Throws an input/output failure for the errno value `error`.
[[noreturn]] void FailIo(std::string_view where, int error);
// Throws an input/output failure for the errno value `error` while `verb` (creating, writing,
// ...) the file `name`: reported at `where` while `verb` "name", and on standard error as
// "cannot VERB name: " and the operating system's words.
[[noreturn]] void FailFile(std::string_view where, std::string_view verb, std::string_view name,
                           int error);
// The failure that FailFile throws, for a caller that marks it before it throws it.
RunFailure FileFailure(std::string_view where, std::string_view verb, std::string_view name,
                       int error);
// FailFile for the errno value of the file call that has just failed: what follows every failed
// open, read, write, close, ... . Reads errno before it builds anything.
[[noreturn]] void FailFileCall(std::string_view where, std::string_view verb, std::string_view name);
// FailIo at FileAction(where, verb, name) for the errno value of the call that has just failed,
// without the "cannot ..." line of FailFile: for a call on a file the run made for itself.
[[noreturn]] void FailIoCall(std::string_view where, std::string_view verb, std::string_view name);
// Throws an input/output failure with a reason of the program's own.
[[noreturn]] void FailIo(std::string_view where, std::string_view message);
// Throws a failed number conversion.
[[noreturn]] void FailNumber(std::string_view where, std::string_view message);

// The report's place of a file operation: `where` while `verb` "name".
std::string FileAction(std::string_view where, std::string_view verb, std::string_view name);

// The operating system's reason for errno value `error`, in the words the report uses.
std::string OsReason(int error);

// The two report lines, each ended by CR LF: the kind and place, then the message.
std::string FailureReport(const RunFailure& failure);

// `text` quoted for a report line, cut to `shown` bytes and "..." when it is longer (a damaged
// move text can run to megabytes).
std::string Quoted(std::string_view text, size_t shown = std::string_view::npos);

}  // namespace wthorize
