#include "run/options.h"

#include <getopt.h>

#include <cstring>

namespace wthorize {

namespace {

enum : int {
  StatsOption = 256,
  ProgressOption,
  NoProgressOption,
  PlayersFromOption,
  VersionOption
};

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
    {nullptr, 0, nullptr, 0},
};

// The letters that take an argument are followed by ":"; the leading ":" reports a missing
// argument apart from an unknown option. Files and options may mix, as with other GNU tools;
// "--" ends the options.
constexpr const char* ShortOptions = ":hC:zkj:";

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

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line,
                      std::string& error) {
  std::vector<std::string> storage(args);
  std::vector<char*> argv;
  static char program[] = "wthorize";
  argv.push_back(program);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);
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
  for (int i = optind; i < argc; ++i) line.Files.emplace_back(argv[static_cast<size_t>(i)]);
  return true;
}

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
         "  -h, --help            show this help and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "The outputs are replaced only when the whole run succeeds. Exit status: 0 when the\n"
         "run is complete, 1 when a failure ended it (the report says which), 2 for a wrong\n"
         "command line, 128 + N when signal N (SIGINT, SIGTERM, SIGHUP) stopped it.\n";
}

std::string VersionText() { return "wthorize " WTHORIZE_VERSION "\n"; }

}  // namespace wthorize
