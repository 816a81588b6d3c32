/*
 * Runs one command line through two parsers, the shared ParseWords and glibc's getopt_long, and
 * records both in the same TParseTrace form, so that the results compare with ==. Both sides name
 * an option by its index in the table and format it with Step. The getopt_long side swaps the
 * process-wide stderr and resets getopt's globals, so its calls must not overlap.
 */
#include "support/getopt_reference.h"

#include <getopt.h>
#include <stdio.h>

#include <cstdlib>

#include "cli/usage_failure.h"

namespace wthorize {

namespace {

std::string Step(size_t index, const char* argument) {
  return std::to_string(index) + (argument ? "=" + std::string(argument) : "");
}

constexpr int LongCode = 256;  // getopt_long's code of a long option: past every letter

}  // namespace

const cli::TOptionEntry GetoptTable[8] = {
    {"alpha", 'a', cli::TArgument::None, {}, {}},
    {"beta", 'b', cli::TArgument::None, {}, {}},
    {"jobs", 'j', cli::TArgument::Required, "N", {}},
    {"json", 0, cli::TArgument::None, {}, {}},
    {"stats", 's', cli::TArgument::Optional, "FORMAT", {}},
    {"players", 0, cli::TArgument::Required, "FILE", {}},
    {"players-from", 0, cli::TArgument::Required, "FILE", {}},
    {"progress", 0, cli::TArgument::None, {}, {}},
};

TParseTrace SharedParseTrace(const std::vector<std::string>& args,
                             std::span<const cli::TOptionEntry> table) {
  TParseTrace trace;
  try {
    cli::ParseWords(
        args, table,
        [&](size_t index, std::string_view argument) {
          // Null data, not emptiness, marks a missing argument: an empty one still gives "4=", as
          // an empty optarg does.
          trace.Applied.push_back(argument.data() ? Step(index, std::string(argument).c_str())
                                                  : Step(index, nullptr));
        },
        trace.Operands);
  } catch (const cli::UsageFailure& failure) {
    trace.Operands.clear();  // getopt_long leaves them half sorted when it stops
    trace.Error = "prog: " + failure.Message + "\n";
  }
  return trace;
}

TParseTrace GetoptLongTrace(const std::vector<std::string>& args,
                            std::span<const cli::TOptionEntry> table) {
  std::vector<option> longOptions;
  std::string letters;
  for (size_t i = 0; i < table.size(); ++i) {
    const cli::TOptionEntry& entry = table[i];
    const int kind = entry.Argument == cli::TArgument::None       ? no_argument
                     : entry.Argument == cli::TArgument::Required ? required_argument
                                                                  : optional_argument;
    // With a null flag getopt_long returns the last field, so the code carries the index: "jobs",
    // entry 2, comes back as 258.
    longOptions.push_back({entry.Long.data(), kind, nullptr, LongCode + static_cast<int>(i)});
    if (entry.Short) {
      letters += entry.Short;
      // One colon demands an argument, two make it optional: GetoptTable yields "abj:s::".
      if (entry.Argument != cli::TArgument::None) letters += ':';
      if (entry.Argument == cli::TArgument::Optional) letters += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // getopt_long wants writable char pointers and reorders them; these copies own the bytes and
  // must not be resized once argv points into them.
  std::vector<std::string> storage(args);
  std::vector<char*> argv;
  static char program[] = "prog";
  argv.push_back(program);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  TParseTrace trace;
  char* messages = nullptr;
  size_t size = 0;
  FILE* captured = open_memstream(&messages, &size);
  FILE* const saved = stderr;  // glibc lets a program put another stream in its place
  stderr = captured;
  // Set, this variable would end the scan at the first operand; the restart below reads it, so it
  // goes first.
  unsetenv("POSIXLY_CORRECT");
  opterr = 1;
  optind = 0;  // glibc: a whole new scan
  bool refused = false;
  for (int code; (code = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(),
                                     nullptr)) != -1;) {
    if (code == '?' || code == ':') {
      // Stops at the first refusal, as the exception does in SharedParseTrace.
      refused = true;
      break;
    }
    size_t index = 0;
    if (code >= LongCode) {
      index = static_cast<size_t>(code - LongCode);
    } else {
      while (table[index].Short != code) ++index;
    }
    trace.Applied.push_back(Step(index, optarg));
  }
  stderr = saved;
  // Closing flushes the stream and settles messages and size, so it precedes their use.
  fclose(captured);
  trace.Error.assign(messages, size);
  free(messages);
  // By now the operands have been moved behind the options, from optind on.
  if (!refused)
    for (int i = optind; i < argc; ++i) trace.Operands.emplace_back(argv[static_cast<size_t>(i)]);
  return trace;
}

}  // namespace wthorize
