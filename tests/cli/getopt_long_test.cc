// The parse against the C library's getopt_long, on random command lines over one table
// (support/getopt_reference.h): the same options with the same arguments in the same order,
// the same operands, and, for a line it refuses, the same options applied before and the same
// message. The programs do not use getopt_long itself: it follows POSIXLY_CORRECT, keeps its
// state in globals and writes its messages itself. fuzz_command_line goes on where this stops.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/getopt_reference.h"

namespace {

using wthorize::GetoptLongTrace;
using wthorize::GetoptTable;
using wthorize::SharedParseTrace;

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
  std::mt19937 random(20261222);
  size_t refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> args;
    for (auto n = random() % 5; n > 0; --n) args.push_back(RandomWord(random));
    // "--=..." is where the parse differs on purpose: unrecognized, not a prefix of every one.
    bool emptyName = false;
    for (const std::string& arg : args) emptyName = emptyName || arg.rfind("--=", 0) == 0;
    if (emptyName) continue;
    const auto ours = SharedParseTrace(args, GetoptTable);
    const auto theirs = GetoptLongTrace(args, GetoptTable);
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
