/*
 * Builds the failures that end a run and the text that reports them. The throwing helpers pass an
 * errno value or a ready message into a RunFailure; errno values go through OsReason for the
 * report's wording, and file operations get their place from FileAction. FailureReport later turns
 * the kind, place and message into two lines, leaving out Brief. Nothing is shared between calls
 * except errno, which must still hold the failed call's value when FailFileCall or FailIoCall is
 * entered.
 */
#include "io/failure.h"

#include <cerrno>
#include <cstring>

namespace wthorize {

RunFailure::RunFailure(FailureKind kind, std::string where, std::string message,
                       std::string brief)
    : Kind(kind), Where(std::move(where)), Message(std::move(message)), Brief(std::move(brief)) {}

std::string FileAction(std::string_view where, std::string_view verb, std::string_view name) {
  std::string text(where);
  text += " while ";
  text += verb;
  text += ' ';
  text += Quoted(name);
  return text;
}

void FailFileCall(std::string_view where, std::string_view verb, std::string_view name) {
  const int error = errno;
  FailFile(where, verb, name, error);
}

void FailIoCall(std::string_view where, std::string_view verb, std::string_view name) {
  // Saved first because FileAction allocates strings, which may change errno before FailIo
  // receives it.
  const int error = errno;
  FailIo(FileAction(where, verb, name), error);
}

RunFailure FileFailure(std::string_view where, std::string_view verb, std::string_view name,
                       int error) {
  // "creating" -> "create", "writing" -> "write", "listing" -> "list", ...
  std::string action(verb.substr(0, verb.size() >= 3 ? verb.size() - 3 : 0));
  // Cutting "ing" from "creating" leaves "creat", so these stems get their "e" back, while
  // "opening" already gives "open". Another verb that drops an "e" has to be added here.
  if (action == "creat" || action == "clos" || action == "replac" || action == "writ")
    action += 'e';
  // The same error is worded twice: ENOSPC gives "Disk full" as the message, but strerror's text
  // in the brief line.
  return RunFailure(FailureKind::InputOutput, FileAction(where, verb, name), OsReason(error),
                    "cannot " + action + " " + std::string(name) + ": " + std::strerror(error));
}

void FailFile(std::string_view where, std::string_view verb, std::string_view name, int error) {
  throw FileFailure(where, verb, name, error);
}

void FailIo(std::string_view where, int error) {
  throw RunFailure(FailureKind::InputOutput, std::string(where), OsReason(error));
}

void FailIo(std::string_view where, std::string_view message) {
  throw RunFailure(FailureKind::InputOutput, std::string(where), std::string(message));
}

void FailNumber(std::string_view where, std::string_view message) {
  throw RunFailure(FailureKind::NumberConversion, std::string(where), std::string(message));
}

std::string OsReason(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case ENAMETOOLONG:
    case EILSEQ:
      return "Invalid file name";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    default:
      return "Input/output error " + std::to_string(error) + " (" + std::strerror(error) + ")";
  }
}

std::string FailureReport(const RunFailure& failure) {
  std::string report;
  // There is no default, so a new FailureKind needs its own case or the report starts directly
  // with the place.
  switch (failure.Kind) {
    case FailureKind::InputOutput:
      report = "Input/output failure in ";
      break;
    case FailureKind::NumberConversion:
      report = "Number conversion failure in ";
      break;
    case FailureKind::OutOfMemory:
      report = "Out of memory failure in ";
      break;
  }
  report += failure.Where;
  report += ".\r\n";
  report += failure.Message;
  // "Disk full" becomes "Disk full.", while an empty message stays empty.
  if (!failure.Message.empty() && failure.Message.back() != '.') report += '.';
  report += "\r\n";
  return report;
}

std::string Quoted(std::string_view text, size_t shown) {
  std::string quoted = "\"";
  quoted += text.substr(0, shown);
  // With `shown` 3, abcdef becomes "abc..." and abc stays "abc"; the default npos never cuts.
  quoted += text.size() > shown ? "...\"" : "\"";
  return quoted;
}

}  // namespace wthorize
