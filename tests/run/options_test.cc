// The command line parsed in this process: what each spelling sets, and getopt_long's messages
// for what it refuses. The program's own handling (exit status 2, nothing touched) is in
// cli_test.cc.
#include "run/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/usage_failure.h"

namespace {

using namespace wthorize;

// The command line's fields as one line, for comparing a whole parse at once.
std::string Summary(const TCommandLine& l) {
  // The parts come in a fixed order, whatever the order on the command line: -kzq gives " z k q".
  // Files and directories are written even when there are none, so a line that sets nothing gives
  // "files= dirs="; the rest appears only when set, so an option set unexpectedly shows up as
  // extra text.
  std::ostringstream s;
  s << "files=";
  for (const std::string& f : l.Files) s << f << ",";
  s << " dirs=";
  for (const std::string& d : l.Directories) s << d << ",";
  if (l.Help) s << " help";
  if (l.Version) s << " version";
  if (l.Decompress) s << " z";
  if (l.Run.KeepGoing) s << " k";
  if (l.Quiet) s << " q";
  if (l.Run.Stats != TStatsFormat::None)
    s << " stats=" << (l.Run.Stats == TStatsFormat::Json ? "json" : "text");
  // Progress is optional: unset writes nothing, while --no-progress holds false and is written as
  // progress=0, so the two stay apart in the text.
  if (l.Progress) s << " progress=" << *l.Progress;
  if (l.Jobs) s << " jobs=" << *l.Jobs;
  if (!l.PlayersFrom.empty()) s << " from=" << l.PlayersFrom;
  if (l.Sort) s << " sort";
  if (l.Run.Unique) s << " unique";
  if (l.Run.Year) s << " year=" << *l.Run.Year;
  if (l.Run.ByYear) s << " by-year";
  if (!l.Run.DatabaseName.empty()) s << " database=" << l.Run.DatabaseName;
  if (!l.Run.PlayersName.empty()) s << " players=" << l.Run.PlayersName;
  if (l.Run.Tournament) s << " tournament=" << *l.Run.Tournament;
  if (l.Run.TheoreticalDepth) s << " theoretical=" << l.Run.TheoreticalDepth;
  if (l.Run.EmptiesToWinner) s << " empties-to-winner";
  if (!l.Run.SolveCache.empty()) s << " solve-cache=" << l.Run.SolveCache;
  if (l.Run.SolveOnly) s << " solve-only";
  // Shard counts from 0 and is written from 1, as on the command line: 2/3 is held as Shard 1 of
  // Shards 3. A single shard is left out.
  if (l.Run.Shards > 1) s << " shard=" << l.Run.Shard + 1 << "/" << l.Run.Shards;
  return s.str();
}

// The message of the usage failure that the command line is refused with; "" when it is read.
std::string Refusal(const std::vector<std::string>& args) {
  // Only a usage failure is turned into text. Another exception passes through and fails the
  // calling test, so a wrong kind of failure is not mistaken for a refusal.
  try {
    ParseCommandLine(args);
  } catch (const cli::UsageFailure& failure) {
    return failure.Message;
  }
  return "";
}

// The rows also pin what repeated and mixed arguments mean: a second -j replaces the first, -C
// adds up in the order given, and what follows "--" is a file name even if it starts with a dash.
TEST(CommandLine, WhatEachSpellingSets) {
  const struct {
    std::vector<std::string> Args;
    const char* Summary;
  } cases[] = {
      {{}, "files= dirs="},
      {{"a.ggf", "-k", "b.ggf"}, "files=a.ggf,b.ggf, dirs= k"},
      {{"-kzq"}, "files= dirs= z k q"},
      {{"-j4", "-j", "5"}, "files= dirs= jobs=5"},
      {{"--jobs=16"}, "files= dirs= jobs=16"},
      {{"--jo", "2"}, "files= dirs= jobs=2"},  // a unique prefix
      {{"-C", "a", "-Cb", "--directory=/c", "--dir", "d"}, "files= dirs=a,b,/c,d,"},
      {{"--stats"}, "files= dirs= stats=text"},
      {{"--stats=json"}, "files= dirs= stats=json"},
      {{"--stats", "json"}, "files=json, dirs= stats=text"},   // an optional argument needs "="
      {{"--players", "p.jou"}, "files= dirs= players=p.jou"},  // whole, not a prefix
      {{"--players-from=W.JOU"}, "files= dirs= from=W.JOU"},
      {{"--progress", "--no-progress"}, "files= dirs= progress=0"},
      {{"--year", "2003", "--by-year", "--sort", "--unique"},
       "files= dirs= sort unique year=2003 by-year"},
      {{"--database=x.wtb", "--tournament", "GGS 2003"},
       "files= dirs= database=x.wtb tournament=GGS 2003"},
      {{"--", "-k", "--stats"}, "files=-k,--stats, dirs="},
      {{"-", "-q"}, "files=-, dirs= q"},
      {{"-h", "--vers"}, "files= dirs= help version"},
      // Each option of the run's own lands in the run's options.
      {{"--theoretical=12", "--empties-to-winner", "--solve-cache", "c.db", "--solve-only",
        "--shard", "2/3"},
       "files= dirs= theoretical=12 empties-to-winner solve-cache=c.db solve-only shard=2/3"},
  };
  for (const auto& c : cases) {
    // Checked first so that a row refused by mistake shows its message; the parse on the next line
    // would then throw and end the test. The number of arguments marks the row, because the first
    // row has no argument to print.
    EXPECT_EQ(Refusal(c.Args), "") << c.Args.size();
    EXPECT_EQ(Summary(ParseCommandLine(c.Args)), c.Summary);
  }
}

// No expected message is empty, so a command line that is accepted, for which Refusal gives "",
// fails its row. An abbreviation is reported in two ways: --he=x is resolved and named as --help,
// while the ambiguous --p is repeated as typed. Some rows sit just past a limit: 0 and 1025 for 1
// to 1024, and 26 letters for 25 bytes.
TEST(CommandLine, RefusedWithGetoptLongsWords) {
  const struct {
    std::vector<std::string> Args;
    const char* Error;
  } cases[] = {
      {{"--foo"}, "unrecognized option '--foo'"},
      {{"--foo=1"}, "unrecognized option '--foo=1'"},
      {{"--=1"}, "unrecognized option '--=1'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-kx"}, "invalid option -- 'x'"},
      {{"--stats=yes"},
       "invalid argument 'yes' for '--stats'; valid arguments are 'text' and "
       "'json'"},
      {{"--version=1"}, "option '--version' doesn't allow an argument"},
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"--he=x"}, "option '--help' doesn't allow an argument"},
      {{"--sort=yes"}, "option '--sort' doesn't allow an argument"},
      {{"--p"},
       "option '--p' is ambiguous; possibilities: '--players' '--players-from' "
       "'--progress'"},
      {{"--player"},
       "option '--player' is ambiguous; possibilities: '--players' "
       "'--players-from'"},
      {{"--jobs"}, "option '--jobs' requires an argument"},
      {{"-j"}, "option requires an argument -- 'j'"},
      {{"-C"}, "option requires an argument -- 'C'"},
      {{"-C", ""}, "option '--directory' needs a directory, not an empty name"},
      {{"-j", "0"}, "option '--jobs' needs a number of jobs from 1 to 1024, not '0'"},
      {{"-j1025"}, "option '--jobs' needs a number of jobs from 1 to 1024, not '1025'"},
      {{"--year=03"}, "option '--year' needs a year of four digits, not '03'"},
      {{"--year=0000"}, "option '--year' needs a year of four digits, not '0000'"},
      {{"--tournament="}, "option '--tournament' needs a name, not an empty name"},
      {{"--stats="},
       "invalid argument '' for '--stats'; valid arguments are 'text' and 'json'"},
      {{"--tournament=" + std::string(26, 't')},
       "option '--tournament' needs a name of at most 25 bytes, not 'tttttttttttttttttttttttttt'"},
      // Control bytes are never written raw, in any message.
      {{"--stats=\x01\x7f"},
       "invalid argument '\\001\\177' for '--stats'; valid arguments are "
       "'text' and 'json'"},
      {{"--version=\x04"}, "option '--version' doesn't allow an argument"},
      {{"--\x1b]0;x\x07"}, "unrecognized option '--\\033]0;x\\007'"},
      {{"-\x1b"}, "invalid option -- '\\033'"},
      {{"-j", "\n"}, "option '--jobs' needs a number of jobs from 1 to 1024, not '\\012'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.Args), c.Error) << c.Args[0];
}

TEST(CommandLine, OptionsAfterFilesWhateverTheEnvironment) {
  // With this variable set, getopt_long by default stops at the first argument that is no option,
  // which would turn -k, h.ggf and --stats into files after g.ggf. The last argument, 1, sets it
  // even where the environment has it already.
  setenv("POSIXLY_CORRECT", "1", 1);
  const TCommandLine line = ParseCommandLine({"g.ggf", "-k", "h.ggf", "--stats"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(Summary(line), "files=g.ggf,h.ggf, dirs= k stats=text");
}

TEST(CommandLine, HelpAndVersionFollowTheHouseStyle) {
  const std::string help = UsageText();
  std::istringstream lines(help);
  size_t count = 0;
  // getline drops the line feed, so the 79 counts the bytes of the text alone.
  for (std::string text; std::getline(lines, text); ++count) EXPECT_LE(text.size(), 79u) << text;
  // An empty help would pass the loop above without a single check; this asks for more than 20
  // lines.
  EXPECT_GT(count, 20u);
  EXPECT_EQ(help.rfind("Usage: wthorize [OPTION]... [FILE]...\n", 0), 0u);
  EXPECT_NE(help.find("\nOptions:\n"), std::string::npos);
  EXPECT_NE(help.find("\n  -h, --help            display this help and exit\n"), std::string::npos);
  EXPECT_NE(help.find("\n      --version         output version information and exit\n"),
            std::string::npos);
  EXPECT_NE(help.find(" 3      with -k"), std::string::npos);
  // 54 is the length of the expected line with its line feed, so the two must change together. The
  // line has to be the very end of the help.
  EXPECT_EQ(help.substr(help.size() - 54),
            "Report bugs to: the wthorize project's issue tracker.\n");
  // Every option of the parser is in the help.
  for (const char* option :
       {"--directory=DIR", "--decompress", "--keep-going", "--sort", "--unique", "--year=YYYY",
        "--by-year", "--database=FILE", "--players=FILE", "--tournament=NAME",
        "--players-from=FILE", "--stats[=FORMAT]", "--progress", "--no-progress", "--jobs=N",
        "--quiet"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  const std::string version = VersionText();
  // rfind with position 0 tests for a prefix. It stops after "1.", so a new minor version needs no
  // change here, while a new major version does.
  EXPECT_EQ(version.rfind("wthorize (wthorize) 1.", 0), 0u);
  EXPECT_NE(version.find("\nCopyright (C) 2026 the wthorize developers.\n"), std::string::npos);
  EXPECT_NE(version.find("\nLicense MIT: see the LICENSE file that comes with this program.\n"),
            std::string::npos);
}

}  // namespace
