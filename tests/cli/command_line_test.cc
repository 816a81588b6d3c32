// The shared command-line parse in this process, over a small table of its own: what each
// spelling gives, getopt_long's words for what it refuses, the numbers of option values, and
// the option lines of --help. The programs' own tables are tested in their modules' tests and
// by starting the programs (e2e/cli_test.cc).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/usage_failure.h"
#include "cli/values.h"

namespace {

using namespace wthorize::cli;

// What the options of the test table leave: one line, in the order they were applied.
struct TRecord {
  std::string Seen;
  bool Help = false;
  bool Version = false;
};

template <TName Name>
void Note(TRecord& record, std::string_view argument) {
  record.Seen += " " + std::string(Name.View());
  if (!argument.empty()) record.Seen += "=" + std::string(argument);
}

void Jobs(TRecord& record, std::string_view argument) {
  const auto jobs = ParseNumber(argument, 1, 64);
  if (!jobs) FailUsage(NeedsMessage("jobs", "a number from 1 to 64", argument));
  record.Seen += " jobs=" + std::to_string(*jobs);
}

// "stats" when no argument is given (null), "stats(...)" with the one given, empty or not.
void Stats(TRecord& record, std::string_view argument) {
  record.Seen += " stats";
  if (argument.data() != nullptr) record.Seen += "(" + std::string(argument) + ")";
}

// clang-format off
constexpr TOption<TRecord> Options[] = {
  {"alpha", 'a', TArgument::None, {}, Note<"alpha">, "a flag"},
  {"beta", 'b', TArgument::None, {}, Note<"beta">, "another flag"},
  {"jobs", 'j', TArgument::Required, "N", Jobs, "a number"},
  {"stats", 's', TArgument::Optional, "FORMAT", Stats, "an optional argument"},
  {"players", 0, TArgument::Required, "FILE", Note<"players">, "a prefix of the next"},
  {"players-from", 0, TArgument::Required, "FILE", Note<"players-from">, "a longer name"},
  {"progress", 0, TArgument::None, {}, Note<"progress">, "shares 'p' and 'pr'"},
  HelpOption<TRecord, &TRecord::Help>,
  VersionOption<TRecord, &TRecord::Version>,
};
// clang-format on

std::string Parsed(const std::vector<std::string>& args, std::string& error,
                   TShow show = nullptr) {
  TRecord record;
  std::vector<std::string> operands;
  error.clear();
  try {
    ParseArguments(args, Options, record, operands, show);
  } catch (const UsageFailure& failure) {
    error = failure.Message;
    return "refused";
  }
  std::string text = "[";
  for (const std::string& operand : operands) text += operand + ",";
  text += "]" + record.Seen;
  if (record.Help) text += " help";
  if (record.Version) text += " version";
  return text;
}

TEST(CommandLineParse, WhatEachSpellingGives) {
  const struct {
    std::vector<std::string> Args;
    const char* Parsed;
  } cases[] = {
      {{}, "[]"},
      {{"f", "-a", "g", "--beta", "h"}, "[f,g,h,] alpha beta"},  // options between operands
      {{"-ab", "-ba"}, "[] alpha beta beta alpha"},             // clusters
      {{"-j4", "-j", "5", "--jobs=6", "--jobs", "7", "--jo=8", "--j", "9"},
       "[] jobs=4 jobs=5 jobs=6 jobs=7 jobs=8 jobs=9"},
      {{"-aj12"}, "[] alpha jobs=12"},             // the rest of a cluster is the argument
      {{"-j", "-a"}, "refused"},                   // the next word is taken, whatever it is
      {{"--players", "-a"}, "[] players=-a"},
      {{"--players", "p", "--players-from=q", "--players-f", "r"},
       "[] players=p players-from=q players-from=r"},  // a whole name is not a prefix
      {{"--stats", "--stats=json", "--st=", "-s", "-sjson"},
       "[] stats stats(json) stats() stats stats(json)"},
      {{"--stats", "json"}, "[json,] stats"},  // an optional argument needs '='
      {{"-s", "json"}, "[json,] stats"},       // or, short, to be attached
      {{"--players=", "--players", ""}, "[] players players"},  // given, but empty
      {{"--", "-a", "--beta", "--"}, "[-a,--beta,--,]"},
      {{"-", "-a", "-"}, "[-,-,] alpha"},
      {{"--pro", "--h", "--v"}, "[] progress help version"},
      {{"-h", "--version"}, "[] help version"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Parsed(c.Args, error), c.Parsed) << c.Args.size() << " " << error;
  }
}

TEST(CommandLineParse, RefusedWithGetoptLongsWords) {
  const struct {
    std::vector<std::string> Args;
    const char* Error;
  } cases[] = {
      {{"--foo"}, "unrecognized option '--foo'"},
      {{"--foo=1"}, "unrecognized option '--foo=1'"},
      {{"--=1"}, "unrecognized option '--=1'"},  // not a prefix of every option
      {{"--alphabet"}, "unrecognized option '--alphabet'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-abx", "-j1"}, "invalid option -- 'x'"},
      {{"--alpha=1"}, "option '--alpha' doesn't allow an argument"},
      {{"--al="}, "option '--alpha' doesn't allow an argument"},  // the whole name
      {{"--p"}, "option '--p' is ambiguous; possibilities: '--players' '--players-from' "
                "'--progress'"},
      {{"--play=x"}, "option '--play=x' is ambiguous; possibilities: '--players' "
                     "'--players-from'"},  // the whole word
      {{"--jobs"}, "option '--jobs' requires an argument"},
      {{"--jo"}, "option '--jobs' requires an argument"},
      {{"-j"}, "option requires an argument -- 'j'"},
      {{"-aj"}, "option requires an argument -- 'j'"},
      {{"-j", "0"}, "option '--jobs' needs a number from 1 to 64, not '0'"},
      {{"--jobs=65"}, "option '--jobs' needs a number from 1 to 64, not '65'"},
      {{"--jobs="}, "option '--jobs' needs a number from 1 to 64, not ''"},
      {{"-j", "-a"}, "option '--jobs' needs a number from 1 to 64, not '-a'"},
      // The first refusal in the order given ends the parse.
      {{"-j0", "--foo"}, "option '--jobs' needs a number from 1 to 64, not '0'"},
      {{"--foo", "-j0"}, "unrecognized option '--foo'"},
      // Control bytes are never written raw.
      {{"--\x1b]0;x\x07"}, "unrecognized option '--\\033]0;x\\007'"},
      {{"-\x7f"}, "invalid option -- '\\177'"},
      {{"--p=\n"}, "option '--p=\\012' is ambiguous; possibilities: '--players' "
                    "'--players-from' '--progress'"},
      {{"-j\x01"}, "option '--jobs' needs a number from 1 to 64, not '\\001'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Parsed(c.Args, error), "refused") << c.Args[0];
    EXPECT_EQ(error, c.Error) << c.Args[0];
  }
}

std::string Bracketed(std::string_view text) { return "<" + std::string(text) + ">"; }

TEST(CommandLineParse, ShowsTheWordsItQuotesByTheGivenRule) {
  std::string error;
  Parsed({"--foo\\"}, error, Bracketed);
  EXPECT_EQ(error, "unrecognized option '<--foo\\>'");
  Parsed({"--pl=1"}, error, Bracketed);
  EXPECT_EQ(error, "option '<--pl=1>' is ambiguous; possibilities: '--players' '--players-from'");
  Parsed({"-q"}, error, Bracketed);
  EXPECT_EQ(error, "invalid option -- '<q>'");
  EXPECT_EQ(NeedsMessage("jobs", "a number", "x\\", Bracketed),
            "option '--jobs' needs a number, not '<x\\>'");
}

TEST(CommandLineParse, AWrongCommandLineInTheProgramsWords) {
  EXPECT_EQ(UsageErrorText("wthor-x", "invalid option -- 'q'"),
            "wthor-x: invalid option -- 'q'\n"
            "Try 'wthor-x --help' for more information.\n");
  // Whatever made the message, no control byte reaches the terminal; an escape is kept as it is.
  EXPECT_EQ(UsageErrorText("p", "cannot change to 'a\nb\x1b': \\012"),
            "p: cannot change to 'a\\012b\\033': \\012\n"
            "Try 'p --help' for more information.\n");
}

TEST(OptionValues, NumbersInARange) {
  const struct {
    const char* Text;
    unsigned long Lowest, Highest;
    long long Value;  // -1: refused
  } cases[] = {
      {"0", 0, 5, 0},       {"5", 0, 5, 5},     {"6", 0, 5, -1},      {"0", 1, 5, -1},
      {"007", 1, 10, 7},    {"", 0, 5, -1},     {"+1", 0, 5, -1},     {"-1", 0, 5, -1},
      {" 1", 0, 5, -1},     {"1 ", 0, 5, -1},   {"1x", 0, 5, -1},     {"9", 0, 5, -1},
      {"0000000000000000000000001", 1, 1, 1},  // leading zeros, however many
      {"99999999999999999999999999", 0, 1000, -1},
  };
  for (const auto& c : cases) {
    const auto value = ParseNumber(c.Text, c.Lowest, c.Highest);
    EXPECT_EQ(value ? static_cast<long long>(*value) : -1, c.Value) << c.Text;
  }
  // At the top of the type: refused past it, never wrapped around.
  const std::string top = std::to_string(ULONG_MAX);
  EXPECT_EQ(ParseNumber(top, 0, ULONG_MAX), ULONG_MAX);
  std::string past = top;
  ++past.back();
  EXPECT_FALSE(ParseNumber(past, 0, ULONG_MAX));
  EXPECT_FALSE(ParseNumber(top + "0", 0, ULONG_MAX));
  EXPECT_FALSE(ParseNumber(top, 0, ULONG_MAX - 1));
}

TEST(HelpText, OptionLinesInOneColumnWrapped) {
  const TOptionEntry entries[] = {
      {"jobs", 'j', TArgument::Required, "N", "read on N threads"},
      {"stats", 0, TArgument::Optional, "FORMAT", "at the end, what was met"},
      {"players-from", 0, TArgument::Required, "FILE", "too long a left side for the column"},
      {"raw", 0, TArgument::None, {}, "one two three four five six seven eight nine"},
      {"svg", 0, TArgument::None, {}, "broken\nhere, and wrapped after three"},
      {"x", 0, TArgument::None, {}, "averyveryverylongword and more"},
  };
  EXPECT_EQ(OptionLines(entries, 18, 40),
            "  -j, --jobs=N    read on N threads\n"
            "      --stats[=FORMAT]\n"
            "                  at the end, what was\n"
            "                  met\n"
            "      --players-from=FILE\n"
            "                  too long a left side\n"
            "                  for the column\n"
            "      --raw       one two three four\n"
            "                  five six seven eight\n"
            "                  nine\n"
            "      --svg       broken\n"
            "                  here, and wrapped\n"
            "                  after three\n"
            "      --x         averyveryverylongword\n"
            "                  and more\n");
  // The standard entries of every program, at the width of the programs' help.
  EXPECT_EQ(OptionLines(Options, 20).substr(OptionLines(Options, 20).rfind("  -h")),
            "  -h, --help        display this help and exit\n"
            "      --version     output version information and exit\n");
}

TEST(HelpText, VersionNotice) {
  EXPECT_EQ(VersionText("wthor-x", "9.8.7"),
            "wthor-x (wthorize) 9.8.7\n"
            "Copyright (C) 2026 the wthorize developers.\n"
            "License MIT: see the LICENSE file that comes with this program.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
