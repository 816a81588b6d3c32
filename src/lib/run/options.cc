/*
 * Turns the program's arguments into a TCommandLine and writes the help and version texts. One
 * table holds, for each option, its argument rule, the function that applies it and its help text;
 * ParseCommandLine hands it to the parser and UsageText draws the option lines from it, so the two
 * cannot drift apart. The functions in the table judge a value by itself and end in a usage
 * failure when it does not fit. Conditions between the solve options wait for CheckSolveOptions,
 * after the arguments have been applied, so that the order in which those options are given does
 * not matter.
 */
#include "run/options.h"

#include <string_view>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/usage_failure.h"
#include "cli/values.h"
#include "io/shown.h"

namespace wthorize {

namespace {

using cli::TArgument;
using cli::TName;
using TOption = cli::TOption<TCommandLine>;

// Must not return: the callers dereference the parsed number right after the call, which holds a
// value only because a failed parse has left through here.
[[noreturn]] void BadValue(std::string_view option, std::string_view wanted,
                           std::string_view argument) {
  cli::FailUsage(cli::NeedsMessage(option, wanted, argument));
}

[[noreturn]] void Empty(std::string_view option, std::string_view what) {
  cli::FailUsage("option '--" + std::string(option) + "' needs " + std::string(what) +
                 ", not an empty name");
}

// The flag `Field` of the run's options.
template <auto Field>
constexpr cli::TApply<TCommandLine> RunFlag = cli::SetFlag<TCommandLine, &TCommandLine::Run, Field>;

// The argument of an option that names a file, which cannot be empty, into the member at `Path`.
template <TName Option, auto... Path>
void SetFile(TCommandLine& line, std::string_view argument) {
  // An empty name has to be refused because the run takes an empty DatabaseName, PlayersName,
  // SolveCache or PlayersFrom to mean that the option was not given; "--players=" would quietly
  // write the default file.
  if (argument.empty()) Empty(Option.View(), "a file");
  // `Path` is followed member by member: &TCommandLine::Run, &TRunOptions::SolveCache leads to
  // line.Run.SolveCache. The assignment replaces the old value, so the last of several namings
  // counts.
  cli::MemberOf<Path...>(line) = argument;
}

// clang-format off
constexpr TOption Options[] = {
  {"directory", 'C', TArgument::Required, "DIR",
   [](TCommandLine& l, std::string_view a) {
     // JoinedDirectory reads the first character of each directory and relies on there being one.
     if (a.empty()) Empty("directory", "a directory");
     // Added to the list rather than replacing it: "-C a -C b" must lead to a/b.
     l.Directories.emplace_back(a);
   },
   "change to DIR first (a second -C is relative to the first, as with make); "
   "the inputs are listed and the outputs written there"},
  {"decompress", 'z', TArgument::None, {},
   cli::SetFlag<TCommandLine, &TCommandLine::Decompress>,
   "also list the archives *.ggf.gz, *.ggf.bz2 and *.ggf.xz (a named FILE is decoded by "
   "its first bytes in any case)"},
  {"keep-going", 'k', TArgument::None, {},
   RunFlag<&TRunOptions::KeepGoing>,
   "pass over a game whose moves cannot be read, and an input that cannot be opened, read "
   "or decoded, instead of ending the run (one line on standard error each)"},
  {"sort", 0, TArgument::None, {},
   cli::SetFlag<TCommandLine, &TCommandLine::Sort>,
   "read the listed inputs in bytewise order of their names (named FILEs keep the order "
   "given)"},
  {"unique", 0, TArgument::None, {},
   RunFlag<&TRunOptions::Unique>,
   "pass over a game whose game text is, byte for byte, that of a game already exported"},
  {"year", 0, TArgument::Required, "YYYY",
   [](TCommandLine& l, std::string_view a) {
     // The length is tested apart from the range, which alone would let "99" through; the lower
     // bound of 1 shuts out "0000", the year that --by-year uses for games without a date.
     const auto year = a.size() == 4 ? cli::ParseNumber(a, 1, 9999) : std::nullopt;
     if (!year) BadValue("year", "a year of four digits", a);
     l.Run.Year = static_cast<uint16_t>(*year);
   },
   "the year of the games in the database's header; the database is named GGS_YYYY.wtb"},
  {"by-year", 0, TArgument::None, {},
   RunFlag<&TRunOptions::ByYear>,
   "one database GGS_YYYY.wtb per year of the games' DT tags; a game without a readable "
   "date goes to the year of --year, else to GGS_0000.wtb"},
  {"database", 0, TArgument::Required, "FILE",
   SetFile<"database", &TCommandLine::Run, &TRunOptions::DatabaseName>,
   "write the game database to FILE"},
  {"players", 0, TArgument::Required, "FILE",
   SetFile<"players", &TCommandLine::Run, &TRunOptions::PlayersName>,
   "write the player file to FILE instead of GGS.JOU"},
  {"tournament", 0, TArgument::Required, "NAME",
   [](TCommandLine& l, std::string_view a) {
     if (a.empty()) Empty("tournament", "a name");
     // Counts bytes, not characters: a name of 13 two-byte UTF-8 letters has 26 bytes and is
     // refused.
     if (a.size() > TournamentNameLimit) BadValue("tournament", "a name of at most 25 bytes", a);
     l.Run.Tournament = std::string(a);
   },
   "also write the tournament file GGS.TRN, with NAME as tournament 0 (the tournament of "
   "every game)"},
  {"players-from", 0, TArgument::Required, "FILE",
   SetFile<"players-from", &TCommandLine::PlayersFrom>,
   "start the player table from the WTHOR player file FILE (its names keep their numbers)"},
  {"stats", 0, TArgument::Optional, "FORMAT",
   [](TCommandLine& l, std::string_view a) {
     // The null test tells an absent argument from an empty one; an empty argument with non-null
     // data matches neither word and is refused below.
     if (a.data() == nullptr || a == "text") {  // null: "--stats" alone
       l.Run.Stats = TStatsFormat::Text;
     } else if (a == "json") {
       l.Run.Stats = TStatsFormat::Json;
     } else {
       cli::FailUsage("invalid argument '" + Shown(a) +
                      "' for '--stats'; valid arguments are 'text' and 'json'");
     }
   },
   "at the end, what was met per input and in total on standard error: a table (text, the "
   "default) or one JSON object (json)"},
  {"progress", 0, TArgument::None, {},
   [](TCommandLine& l, std::string_view) { l.Progress = true; },
   "show a progress line on standard error (the default when it is a terminal)"},
  {"no-progress", 0, TArgument::None, {},
   [](TCommandLine& l, std::string_view) { l.Progress = false; },
   "never show the progress line"},
  {"jobs", 'j', TArgument::Required, "N",
   [](TCommandLine& l, std::string_view a) {
     const auto jobs = cli::ParseNumber(a, 1, MaxJobs);
     if (!jobs) BadValue("jobs", "a number of jobs from 1 to 1024", a);
     // Giving the optional a value marks the choice as made; RunOptionsOf asks DefaultJobs only
     // while it is empty.
     l.Jobs = static_cast<unsigned>(*jobs);
   },
   "read games on N threads (default: the processors available; 1: the main thread "
   "alone)"},
  {"theoretical", 0, TArgument::Required, "DEPTH",
   [](TCommandLine& l, std::string_view a) {
     // The lower bound matters beyond the solver: a TheoreticalDepth of 0 is how CheckSolveOptions
     // knows that --theoretical was not given.
     const auto depth = cli::ParseNumber(a, 1, MaxTheoreticalDepth);
     if (!depth) BadValue("theoretical", "a depth from 1 to 30", a);
     l.Run.TheoreticalDepth = static_cast<int>(*depth);
   },
   "theoretical scores by perfect play from the position with DEPTH (1 to 30) empty "
   "squares, on every job thread; the header's depth is DEPTH"},
  {"empties-to-winner", 0, TArgument::None, {},
   RunFlag<&TRunOptions::EmptiesToWinner>,
   "Black's score gives the empty squares of a game that ended early to the winner (half "
   "of them on a draw)"},
  {"solve-cache", 0, TArgument::Required, "FILE",
   SetFile<"solve-cache", &TCommandLine::Run, &TRunOptions::SolveCache>,
   "with --theoretical: keep every solved position in FILE (SQLite) and solve only what it "
   "lacks; a stopped run resumes there"},
  {"solve-only", 0, TArgument::None, {},
   RunFlag<&TRunOptions::SolveOnly>,
   "with --theoretical and --solve-cache: solve the positions into the cache; no outputs"},
  {"shard", 0, TArgument::Required, "K/N",
   [](TCommandLine& l, std::string_view a) {
     // "2/4" sets Shard to 1 and Shards to 4; a refused text changes neither.
     if (!ParseShard(a, l.Run.Shard, l.Run.Shards))
       BadValue("shard", "K/N with 1 <= K <= N <= 1000000", a);
   },
   "with --solve-only: solve only the K-th of N parts of the positions"},
  {"quiet", 'q', TArgument::None, {},
   cli::SetFlag<TCommandLine, &TCommandLine::Quiet>,
   "print no report on standard output (the lines on standard error stay, a failure's "
   "among them)"},
  cli::HelpOption<TCommandLine, &TCommandLine::Help>,
  cli::VersionOption<TCommandLine, &TCommandLine::Version>,
};
// clang-format on

static_assert(MaxJobs == 1024 && TournamentNameLimit == 25 && MaxTheoreticalDepth == 30 &&
                  MaxShards == 1000000,
              "the messages above name them");

// The options that only make sense beside others.
void CheckSolveOptions(const TRunOptions& run) {
  // Comes before the --solve-cache check below, so that "--solve-only --solve-cache=F" gets the
  // message that names both options it depends on.
  if (run.SolveOnly && (run.TheoreticalDepth == 0 || run.SolveCache.empty()))
    cli::FailUsage("option '--solve-only' needs '--theoretical' and '--solve-cache'");
  // "--shard=1/1" is the whole set of positions and leaves Shards at 1, so it passes without
  // --solve-only.
  if (run.Shards > 1 && !run.SolveOnly) cli::FailUsage("option '--shard' needs '--solve-only'");
  if (!run.SolveCache.empty() && run.TheoreticalDepth == 0)
    cli::FailUsage("option '--solve-cache' needs '--theoretical'");
}

}  // namespace

bool ParseShard(std::string_view text, uint32_t& shard, uint32_t& shards) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const auto k = cli::ParseNumber(text.substr(0, slash), 1, MaxShards);
  const auto n = cli::ParseNumber(text.substr(slash + 1), 1, MaxShards);
  // Both numbers must be known to exist before they are compared. With each in its own range,
  // "5/4" is still refused here, since there is no fifth part of four.
  if (!k || !n || *k > *n) return false;
  // Counts from 0 to match ShardOf, whose result runs from 0 to shards - 1: "4/4" gives shard 3. K
  // is at least 1, so the subtraction cannot wrap. Both outputs are written only after every check
  // has passed.
  shard = static_cast<uint32_t>(*k - 1);
  shards = static_cast<uint32_t>(*n);
  return true;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  cli::ParseArguments(args, Options, line, line.Files);
  // Has to follow the parsing: "--solve-only" may stand before the "--theoretical" and
  // "--solve-cache" that it needs.
  CheckSolveOptions(line.Run);
  return line;
}

std::string UsageText() {
  std::string text =
      "Usage: wthorize [OPTION]... [FILE]...\n"
      "Convert GGS game archives (GGF) into a WTHOR game database and player file.\n"
      "\n"
      "Without FILE, every *.ggf file of the working directory is read, in the order\n"
      "the directory lists them; the outputs are GGS_2002.wtb and GGS.JOU there.\n"
      "\n"
      "Options:\n";
  // A new table entry appears in the help without a change here. The text around it is written by
  // hand: the default output names and the exit statuses have to be kept in step with the code
  // that uses them, and the static_assert above does not cover them.
  text += cli::OptionLines(Options, 24);
  text +=
      "\n"
      "The outputs are replaced only when the whole run succeeds.\n"
      "\n"
      "--theoretical costs about 0.03 s of one core a game at 16 empty squares, 1 s\n"
      "at 20 and a minute or more at 24: 100,000 games at depth 20 take about 20\n"
      "core-hours, 1 h 20 min on 15 cores. With --solve-cache, Ctrl-C keeps every\n"
      "position solved, and the same command started again solves only the rest.\n"
      "\n"
      "Exit status:\n"
      " 0      the run is complete\n"
      " 1      a failure ended the run (the report says which); nothing is changed\n"
      " 2      a wrong command line; nothing was opened or created\n"
      " 3      with -k: the run is complete, but some inputs were passed over\n"
      " 128+N  signal N (SIGINT, SIGTERM, SIGHUP) stopped the run; nothing is changed\n"
      "\n"
      "Examples:\n"
      "  wthorize -z -C ~/ggs --by-year --stats   a whole downloaded archive, by year\n"
      "  wthorize --sort --tournament=GGS         the same bytes on any file system\n"
      "\n"
      "Report bugs to: the wthorize project's issue tracker.\n";
  return text;
}

std::string VersionText() { return cli::VersionText("wthorize", WTHORIZE_VERSION); }

}  // namespace wthorize
