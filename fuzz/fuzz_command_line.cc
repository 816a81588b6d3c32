// The command-line parse (cli/command_line.h) against the C library's getopt_long
// (support/getopt_reference.h) over one table whose names meet at their edges.
//
// Input layout: the words of the command line, each ended by a zero byte (the last one by the
// end of the input), at most 16 of them.
// Both must apply the same options with the same arguments in the same order and read the same
// operands; for a line they refuse, apply the same options before, and give the same message
// once getopt_long's is shown as the parse shows it (control bytes as \ooo). A word that begins
// "--=" is passed over: there the parse differs on purpose (an unrecognized option, where
// getopt_long finds a prefix of every one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/shown.h"
#include "reference.h"
#include "support/getopt_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      args.back() += static_cast<char>(data[i]);
    } else if (args.size() == 16) {
      break;
    } else {
      args.emplace_back();
    }
  }
  if (size == 0) args.clear();
  for (const std::string& arg : args)
    if (arg.rfind("--=", 0) == 0) return 0;
  const wthorize::TParseTrace ours = wthorize::SharedParseTrace(args, wthorize::GetoptTable);
  wthorize::TParseTrace theirs = wthorize::GetoptLongTrace(args, wthorize::GetoptTable);
  if (!theirs.Error.empty() && theirs.Error.back() == '\n') {
    theirs.Error.pop_back();
    theirs.Error = wthorize::Shown(theirs.Error) + "\n";
  }
  FUZZ_CHECK(ours.Applied == theirs.Applied);
  FUZZ_CHECK(ours.Operands == theirs.Operands);
  FUZZ_CHECK(ours.Error == theirs.Error);
  return 0;
}
