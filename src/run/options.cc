/*
 * Turns the argument list into a TCommandLine, or into one line of error text, and holds the usage
 * and version texts. ParseCommandLine lets getopt_long split the arguments, checks each value as
 * it is met with the small digit parsers, and tests how options depend on each other only after
 * the last one, so their order does not matter. Nothing is printed here: the caller gets false and
 * the message.
 */
#include "run/options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

namespace wthorize {

namespace {

// Codes for options without a short letter. They start at 256, above every character code, so that
// in the switch they cannot collide with a letter such as 'h' or with the ':' and '?' that
// getopt_long returns itself.
enum : int {
  StatsOption = 256,
  ProgressOption,
  NoProgressOption,
  PlayersFromOption,
  VersionOption,
  TheoreticalOption,
  EmptiesToWinnerOption,
  SolveCacheOption,
  SolveOnlyOption,
  ShardOption
};

// With a null flag field, getopt_long returns the fourth field, so "--jobs" and "-j" reach the
// same case. The all-zero entry ends the table and has to stay last.
constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VersionOption},
    {"directory", required_argument, nullptr, 'C'},
    {"decompress", no_argument, nullptr, 'z'},
    {"keep-going", no_argument, nullptr, 'k'},
    {"stats", no_argument, nullptr, StatsOption},
    {"players-from", required_argument, nullptr, PlayersFromOption},
    {"progress", no_argument, nullptr, ProgressOption},
    {"no-progress", no_argument, nullptr, NoProgressOption},
    {"jobs", required_argument, nullptr, 'j'},
    {"theoretical", required_argument, nullptr, TheoreticalOption},
    {"empties-to-winner", no_argument, nullptr, EmptiesToWinnerOption},
    {"solve-cache", required_argument, nullptr, SolveCacheOption},
    {"solve-only", no_argument, nullptr, SolveOnlyOption},
    {"shard", required_argument, nullptr, ShardOption},
    {nullptr, 0, nullptr, 0},
};

// The letters that take an argument are followed by ":"; the leading ":" reports a missing
// argument apart from an unknown option. Files and options may mix, as with other GNU tools;
// "--" ends the options.
constexpr const char* ShortOptions = ":hC:zkj:";

// Takes digits only, so a sign, a space or a suffix is refused. The limit is tested after each
// digit, which stops a long number before it can overflow; 0 is refused, leading zeros pass ("007"
// gives 7). On failure `jobs` keeps its value.
bool ParseJobs(const char* text, unsigned& jobs) {
  if (!text || !*text) return false;
  unsigned long value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(*c - '0');
    if (value > MaxJobs) return false;
  }
  if (value == 0) return false;
  jobs = static_cast<unsigned>(value);
  return true;
}

// A decimal number 1..limit, digits only.
bool ParseCount(std::string_view text, unsigned long limit, unsigned long& value) {
  // Unlike ParseJobs this writes `value` as it goes, so after a false return it may hold a partial
  // number: with limit 30, "31" leaves 31 there.
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > limit) return false;
  }
  return value > 0;
}

// The options that only make sense beside others.
bool CheckSolveOptions(const TCommandLine& line, std::string& error) {
  if (line.SolveOnly && (line.Theoretical == 0 || line.SolveCache.empty())) {
    error = "option '--solve-only' needs '--theoretical' and '--solve-cache'";
    return false;
  }
  // One part is the whole work, so "--shard 1/1" passes without '--solve-only'.
  if (line.Shards > 1 && !line.SolveOnly) {
    error = "option '--shard' needs '--solve-only'";
    return false;
  }
  if (!line.SolveCache.empty() && line.Theoretical == 0) {
    error = "option '--solve-cache' needs '--theoretical'";
    return false;
  }
  return true;
}

}  // namespace

// Reads "K/N" with K counted from 1 and stores K counted from 0: "2/4" gives shard 1 of 4 shards.
// A second slash falls into the N part and fails its digit test; K above N fails too, as does a
// null text, which has no slash. Both results are written only on success.
bool ParseShard(const char* text, uint32_t& shard, uint32_t& shards) {
  const std::string_view whole = text ? text : "";
  const size_t slash = whole.find('/');
  unsigned long k = 0, n = 0;
  if (slash == std::string_view::npos || !ParseCount(whole.substr(0, slash), MaxShards, k) ||
      !ParseCount(whole.substr(slash + 1), MaxShards, n) || k > n)
    return false;
  shard = static_cast<uint32_t>(k - 1);
  shards = static_cast<uint32_t>(n);
  return true;
}

bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line,
                      std::string& error) {
  // getopt_long wants writable, null-terminated strings and reorders the pointers it is given, so
  // it works on a copy. `storage` must not grow once `argv` points into it, as that could move the
  // strings.
  std::vector<std::string> storage(args);
  std::vector<char*> argv;
  static char program[] = "wthorize";
  // The scan starts at element 1, so a program name has to fill element 0; `args` begins with the
  // first real argument.
  argv.push_back(program);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);
  // Keeps getopt_long from printing its own messages; the wording comes from `error` instead.
  opterr = 0;
  optind = 0;  // glibc: a full restart of the scan, also for a second command line in a process
  for (;;) {
    int index = -1;
    const int c = getopt_long(argc, argv.data(), ShortOptions, LongOptions, &index);
    if (c == -1) break;
    switch (c) {
      case 'h':
        line.Help = true;
        break;
      case VersionOption:
        line.Version = true;
        break;
      case 'C':
        if (!*optarg) {
          error = "option -C needs a directory, not an empty name";
          return false;
        }
        line.Directory = optarg;
        break;
      case 'z':
        line.Decompress = true;
        break;
      case 'k':
        line.KeepGoing = true;
        break;
      case StatsOption:
        line.Stats = true;
        break;
      case PlayersFromOption:
        line.PlayersFrom = optarg;
        break;
      // This and '--no-progress' set the same field, so the later one on the command line wins.
      case ProgressOption:
        line.Progress = true;
        break;
      case NoProgressOption:
        line.Progress = false;
        break;
      case 'j': {
        unsigned jobs = 0;
        if (!ParseJobs(optarg, jobs)) {
          error = "option -j needs a number of jobs from 1 to " + std::to_string(MaxJobs) +
                  ", not '" + std::string(optarg) + "'";
          return false;
        }
        line.Jobs = jobs;
        break;
      }
      case TheoreticalOption: {
        unsigned long depth = 0;
        if (!ParseCount(optarg, MaxTheoreticalDepth, depth)) {
          error = "option '--theoretical' needs a depth from 1 to " +
                  std::to_string(MaxTheoreticalDepth) + ", not '" + std::string(optarg) + "'";
          return false;
        }
        line.Theoretical = static_cast<int>(depth);
        break;
      }
      case EmptiesToWinnerOption:
        line.EmptiesToWinner = true;
        break;
      case SolveCacheOption:
        if (!*optarg) {
          error = "option '--solve-cache' needs a file, not an empty name";
          return false;
        }
        line.SolveCache = optarg;
        break;
      case SolveOnlyOption:
        line.SolveOnly = true;
        break;
      case ShardOption:
        if (!ParseShard(optarg, line.Shard, line.Shards)) {
          error = "option '--shard' needs K/N with 1 <= K <= N <= " + std::to_string(MaxShards) +
                  ", not '" + std::string(optarg) + "'";
          return false;
        }
        break;
      // Returned for a missing argument because ShortOptions begins with ":". The element just
      // scanned tells the spelling: "--jobs" is quoted whole, while for a cluster such as "-zj"
      // only the letter in optopt is named, giving '-j'.
      case ':': {
        const char* arg = argv[static_cast<size_t>(optind - 1)];
        error =
            std::strncmp(arg, "--", 2) == 0
                ? "option '" + std::string(arg) + "' needs an argument"
                : "option '-" + std::string(1, static_cast<char>(optopt)) + "' needs an argument";
        return false;
      }
      default: {
        const char* arg = argv[static_cast<size_t>(optind - 1)];
        error = optopt != 0 ? "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'"
                            : "unknown option '" + std::string(arg) + "'";
        return false;
      }
    }
  }
  // By now optind is the first argument that is not an option; those that stood between options
  // have been moved behind them, in their own order.
  for (int i = optind; i < argc; ++i) line.Files.emplace_back(argv[static_cast<size_t>(i)]);
  return CheckSolveOptions(line, error);
}

// The depth range "1 to 30" is plain text here, while the parser tests MaxTheoreticalDepth; a
// change to the limit has to be made in both places.
std::string UsageText() {
  return "Usage: wthorize [OPTION]... [FILE]...\n"
         "Convert GGS game archives (GGF) into the WTHOR database GGS_2002.wtb and the player\n"
         "file GGS.JOU. Without FILE, every *.ggf file of the working directory is read.\n"
         "\n"
         "  -C, --directory DIR   change to DIR first; inputs and outputs are there\n"
         "  -z, --decompress      also read *.ggf.gz, *.ggf.bz2 and *.ggf.xz archives\n"
         "  -k, --keep-going      pass over a game whose moves cannot be read, instead of\n"
         "                        ending the run (named on standard error)\n"
         "      --stats           print what was met per file, on standard error\n"
         "      --players-from FILE\n"
         "                        start the player table from a WTHOR player file\n"
         "      --progress        show a progress line on standard error (the default when it\n"
         "                        is a terminal); --no-progress never shows it\n"
         "  -j, --jobs N          read games on N threads (default: the processors available;\n"
         "                        1 reads on the main thread alone)\n"
         "      --theoretical DEPTH\n"
         "                        theoretical scores by perfect play from the position\n"
         "                        with DEPTH (1 to 30) empty squares; the header's depth\n"
         "      --empties-to-winner\n"
         "                        the actual score gives the empty squares to the winner\n"
         "      --solve-cache FILE\n"
         "                        keep every solved position in FILE (SQLite) and reuse\n"
         "                        what it holds: a stopped run resumes there\n"
         "      --solve-only      solve the positions into the solve cache only; no outputs\n"
         "      --shard K/N       with --solve-only: only the K-th of N parts of the positions\n"
         "  -h, --help            show this help and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "The outputs are replaced only when the whole run succeeds. Exit status: 0 when the\n"
         "run is complete, 1 when a failure ended it (the report says which), 2 for a wrong\n"
         "command line, 128 + N when signal N (SIGINT, SIGTERM, SIGHUP) stopped it.\n";
}

// WTHORIZE_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
std::string VersionText() { return "wthorize " WTHORIZE_VERSION "\n"; }

}  // namespace wthorize
