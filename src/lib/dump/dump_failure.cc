/*
 * Builds, throws and words the failures of wthor-dump, keeping the file apart from the reason.
 */
#include "dump/dump_failure.h"

#include <utility>

namespace wthor_dump {

DumpFailure::DumpFailure(std::string file, std::string reason)
    : RunFailure(wthorize::FailureKind::InputOutput, "wthor-dump", std::move(reason)) {
  Input = std::move(file);
}

void FailDump(std::string file, std::string reason) {
  throw DumpFailure(std::move(file), std::move(reason));
}

std::string FailureLine(const wthorize::RunFailure& failure) {
  // Brief stands alone because ReadWholeFile already puts the path in the one it builds.
  if (!failure.Brief.empty()) return failure.Brief;
  return failure.Input.empty() ? failure.Message : failure.Input + ": " + failure.Message;
}

}  // namespace wthor_dump
