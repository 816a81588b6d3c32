// The parse against the C library's getopt_long, on random command lines over one table: the
// same options with the same arguments in the same order, the same operands, and, for a line
// it refuses, the same options applied before and the same message. getopt_long itself is not
// used by the programs: it follows POSIXLY_CORRECT, keeps its state in globals and writes its
// messages itself; this shows that the parse says what it would.
#include <gtest/gtest.h>
#include <getopt.h>
#include <stdio.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

using namespace wthorize::cli;

constexpr TOptionEntry Entries[] = {
    {"alpha", 'a', TArgument::None, {}, {}},
    {"beta", 'b', TArgument::None, {}, {}},
    {"jobs", 'j', TArgument::Required, "N", {}},
    {"json", 0, TArgument::None, {}, {}},
    {"stats", 's', TArgument::Optional, "FORMAT", {}},
    {"players", 0, TArgument::Required, "FILE", {}},
    {"players-from", 0, TArgument::Required, "FILE", {}},
    {"progress", 0, TArgument::None, {}, {}},
};

// What a parse did: each option applied as "index=argument" ("index" alone for a null
// argument), then the operands, then the message of a refusal.
struct TTrace {
  std::vector<std::string> Applied;
  std::vector<std::string> Operands;
  std::string Error;
  bool operator==(const TTrace&) const = default;
};

std::string Step(size_t index, const char* argument) {
  return std::to_string(index) + (argument ? "=" + std::string(argument) : "");
}

TTrace Ours(const std::vector<std::string>& args) {
  TTrace trace;
  const bool read = ParseWords(
      args, Entries,
      [&](size_t index, std::string_view argument, std::string&) {
        trace.Applied.push_back(
            argument.data() ? Step(index, std::string(argument).c_str()) : Step(index, nullptr));
        return true;
      },
      trace.Operands, trace.Error);
  if (read) return trace;
  trace.Operands.clear();  // getopt_long leaves them half sorted when it stops
  trace.Error = "prog: " + trace.Error + "\n";
  return trace;
}

TTrace Theirs(const std::vector<std::string>& args) {
  std::vector<option> longOptions;
  std::string letters;
  for (size_t i = 0; i < std::size(Entries); ++i) {
    const TOptionEntry& entry = Entries[i];
    const int kind = entry.Argument == TArgument::None       ? no_argument
                     : entry.Argument == TArgument::Required ? required_argument
                                                             : optional_argument;
    longOptions.push_back({entry.Long.data(), kind, nullptr, 256 + static_cast<int>(i)});
    if (entry.Short) {
      letters += entry.Short;
      if (entry.Argument != TArgument::None) letters += ':';
      if (entry.Argument == TArgument::Optional) letters += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  std::vector<std::string> storage(args);
  std::vector<char*> argv;
  static char program[] = "prog";
  argv.push_back(program);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  TTrace trace;
  char* messages = nullptr;
  size_t size = 0;
  FILE* captured = open_memstream(&messages, &size);
  FILE* const saved = stderr;  // glibc lets a program put another stream in its place
  stderr = captured;
  opterr = 1;
  optind = 0;  // glibc: a whole new scan
  bool refused = false;
  for (int code; (code = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(),
                                     nullptr)) != -1;) {
    if (code == '?' || code == ':') {
      refused = true;
      break;
    }
    size_t index = 0;
    if (code >= 256) {
      index = static_cast<size_t>(code - 256);
    } else {
      while (Entries[index].Short != code) ++index;
    }
    trace.Applied.push_back(Step(index, optarg));
  }
  stderr = saved;
  fclose(captured);
  trace.Error.assign(messages, size);
  free(messages);
  if (!refused)
    for (int i = optind; i < argc; ++i) trace.Operands.emplace_back(argv[static_cast<size_t>(i)]);
  return trace;
}

// Words made of pieces that meet the table's edges: prefixes, whole names, '=', letters that
// are options and letters that are not.
std::string RandomWord(std::mt19937& random) {
  static const char* const starts[] = {"-", "--", "", "-a", "-b", "-j", "-s", "-x", "-ab", "--"};
  static const char* const pieces[] = {"a",  "b",  "j",     "s",     "x",       "alpha", "be",
                                       "jo", "js", "json",  "jobs",  "p",       "pl",    "players",
                                       "players-from",     "pro",   "stats",   "st",    "=",
                                       "1",  "-",  "q",     "",      "progress"};
  std::string word = starts[random() % std::size(starts)];
  for (auto n = random() % 3; n > 0; --n) word += pieces[random() % std::size(pieces)];
  return word;
}

TEST(GetoptLong, SameParseAndWordsOnRandomCommandLines) {
  unsetenv("POSIXLY_CORRECT");
  std::mt19937 random(20261222);
  size_t refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> args;
    for (auto n = random() % 5; n > 0; --n) args.push_back(RandomWord(random));
    // "--=..." is where the parse differs on purpose: unrecognized, not a prefix of every one.
    bool emptyName = false;
    for (const std::string& arg : args) emptyName = emptyName || arg.rfind("--=", 0) == 0;
    if (emptyName) continue;
    const TTrace ours = Ours(args), theirs = Theirs(args);
    std::string line;
    for (const std::string& arg : args) line += "[" + arg + "] ";
    ASSERT_EQ(ours.Applied, theirs.Applied) << line;
    ASSERT_EQ(ours.Operands, theirs.Operands) << line;
    ASSERT_EQ(ours.Error, theirs.Error) << line;
    refused += !ours.Error.empty();
  }
  EXPECT_GT(refused, 1000u);  // the refusals were met, not only the good lines
}

}  // namespace
