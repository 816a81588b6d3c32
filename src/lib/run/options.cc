#include "run/options.h"

#include <string_view>

#include "io/shown.h"

namespace wthorize {

namespace {

enum class TArgument : uint8_t { None, Required, Optional };

// Takes the option's argument ("" for an option without one, or an optional one not given)
// into the command line; false, with the reason in `error`, for a value it cannot take.
using TApply = bool (*)(TCommandLine& line, std::string_view argument, std::string& error);

struct TOption {
  const char* Long;
  char Short;  // 0: a long option only
  TArgument Argument;
  const char* ArgumentName;  // as --help shows it
  TApply Apply;
  const char* Help;  // the line of --help, wrapped there
};

bool ParseNumber(std::string_view text, unsigned long limit, unsigned long& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > limit) return false;
  }
  return true;
}

bool BadValue(std::string& error, std::string_view option, std::string_view wanted,
              std::string_view argument) {
  error = "option '--" + std::string(option) + "' needs " + std::string(wanted) + ", not '" +
          Shown(argument) + "'";
  return false;
}

bool NotEmpty(std::string& error, std::string_view option, std::string_view what) {
  error =
      "option '--" + std::string(option) + "' needs " + std::string(what) + ", not an empty name";
  return false;
}

// clang-format off
constexpr TOption Options[] = {
  {"directory", 'C', TArgument::Required, "DIR",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.empty()) return NotEmpty(e, "directory", "a directory");
     l.Directories.emplace_back(a);
     return true;
   },
   "change to DIR first (a second -C is relative to the first, as with make); "
   "the inputs are listed and the outputs written there"},
  {"decompress", 'z', TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.Decompress = true; },
   "also list the archives *.ggf.gz, *.ggf.bz2 and *.ggf.xz (a named FILE is decoded by "
   "its first bytes in any case)"},
  {"keep-going", 'k', TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.KeepGoing = true; },
   "pass over a game whose moves cannot be read, and an input that cannot be opened, read "
   "or decoded, instead of ending the run (one line on standard error each)"},
  {"sort", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.Sort = true; },
   "read the listed inputs in bytewise order of their names (named FILEs keep the order "
   "given)"},
  {"unique", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.Unique = true; },
   "pass over a game whose game text is, byte for byte, that of a game already exported"},
  {"year", 0, TArgument::Required, "YYYY",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     unsigned long year = 0;
     if (a.size() != 4 || !ParseNumber(a, 9999, year) || year == 0)
       return BadValue(e, "year", "a year of four digits", a);
     l.Year = static_cast<uint16_t>(year);
     return true;
   },
   "the year of the games in the database's header; the database is named GGS_YYYY.wtb"},
  {"by-year", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.ByYear = true; },
   "one database GGS_YYYY.wtb per year of the games' DT tags; a game without a readable "
   "date goes to the year of --year, else to GGS_0000.wtb"},
  {"database", 0, TArgument::Required, "FILE",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.empty()) return NotEmpty(e, "database", "a file");
     l.Database = a;
     return true;
   },
   "write the game database to FILE"},
  {"players", 0, TArgument::Required, "FILE",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.empty()) return NotEmpty(e, "players", "a file");
     l.Players = a;
     return true;
   },
   "write the player file to FILE instead of GGS.JOU"},
  {"tournament", 0, TArgument::Required, "NAME",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.size() > TournamentNameLimit)
       return BadValue(e, "tournament", "a name of at most 25 bytes", a);
     l.Tournament = std::string(a);
     return true;
   },
   "also write the tournament file GGS.TRN, with NAME as tournament 0 (the tournament of "
   "every game)"},
  {"players-from", 0, TArgument::Required, "FILE",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.empty()) return NotEmpty(e, "players-from", "a file");
     l.PlayersFrom = a;
     return true;
   },
   "start the player table from the WTHOR player file FILE (its names keep their numbers)"},
  {"stats", 0, TArgument::Optional, "FORMAT",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.empty() || a == "text") {
       l.Stats = TStatsFormat::Text;
     } else if (a == "json") {
       l.Stats = TStatsFormat::Json;
     } else {
       e = "invalid argument '" + Shown(a) + "' for '--stats'; valid arguments are 'text' "
           "and 'json'";
       return false;
     }
     return true;
   },
   "at the end, what was met per input and in total on standard error: a table (text, the "
   "default) or one JSON object (json)"},
  {"progress", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) {
     l.Progress = true;
     return true;
   },
   "show a progress line on standard error (the default when it is a terminal)"},
  {"no-progress", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) {
     l.Progress = false;
     return true;
   },
   "never show the progress line"},
  {"jobs", 'j', TArgument::Required, "N",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     unsigned long jobs = 0;
     if (!ParseNumber(a, MaxJobs, jobs) || jobs == 0)
       return BadValue(e, "jobs", "a number of jobs from 1 to 1024", a);
     l.Jobs = static_cast<unsigned>(jobs);
     return true;
   },
   "read games on N threads (default: the processors available; 1: the main thread "
   "alone)"},
  {"theoretical", 0, TArgument::Required, "DEPTH",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     unsigned long depth = 0;
     if (!ParseNumber(a, MaxTheoreticalDepth, depth) || depth == 0)
       return BadValue(e, "theoretical", "a depth from 1 to 30", a);
     l.Theoretical = static_cast<int>(depth);
     return true;
   },
   "theoretical scores by perfect play from the position with DEPTH (1 to 30) empty "
   "squares, on every job thread; the header's depth is DEPTH"},
  {"empties-to-winner", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.EmptiesToWinner = true; },
   "Black's score gives the empty squares of a game that ended early to the winner (half "
   "of them on a draw)"},
  {"solve-cache", 0, TArgument::Required, "FILE",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (a.empty()) return NotEmpty(e, "solve-cache", "a file");
     l.SolveCache = a;
     return true;
   },
   "with --theoretical: keep every solved position in FILE (SQLite) and solve only what it "
   "lacks; a stopped run resumes there"},
  {"solve-only", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.SolveOnly = true; },
   "with --theoretical and --solve-cache: solve the positions into the cache; no outputs"},
  {"shard", 0, TArgument::Required, "K/N",
   [](TCommandLine& l, std::string_view a, std::string& e) {
     if (!ParseShard(a, l.Shard, l.Shards))
       return BadValue(e, "shard", "K/N with 1 <= K <= N <= 1000000", a);
     return true;
   },
   "with --solve-only: solve only the K-th of N parts of the positions"},
  {"quiet", 'q', TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.Quiet = true; },
   "print no report on standard output (the lines on standard error stay, a failure's "
   "among them)"},
  {"help", 'h', TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.Help = true; },
   "display this help and exit"},
  {"version", 0, TArgument::None, nullptr,
   [](TCommandLine& l, std::string_view, std::string&) { return l.Version = true; },
   "output version information and exit"},
};
// clang-format on

static_assert(MaxJobs == 1024 && TournamentNameLimit == 25 && MaxTheoreticalDepth == 30 &&
                  MaxShards == 1000000,
              "the messages above name them");

// The options that only make sense beside others.
bool CheckSolveOptions(const TCommandLine& line, std::string& error) {
  if (line.SolveOnly && (line.Theoretical == 0 || line.SolveCache.empty())) {
    error = "option '--solve-only' needs '--theoretical' and '--solve-cache'";
    return false;
  }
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

const TOption* ShortOption(char letter) {
  for (const TOption& option : Options)
    if (option.Short != 0 && option.Short == letter) return &option;
  return nullptr;
}

// One long option word, "--name" or "--name=ARG", with `next` the word after it (taken as
// the argument of an option that needs one). Advances `i` past what it used.
bool ParseLong(const std::vector<std::string>& args, size_t& i, TCommandLine& line,
               std::string& error) {
  const std::string& word = args[i];
  const std::string_view body = std::string_view(word).substr(2);
  const size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  const TOption* found = nullptr;
  std::vector<const TOption*> prefixed;
  for (const TOption& option : Options) {
    const std::string_view candidate = option.Long;
    if (candidate == name) {
      found = &option;
      break;
    }
    if (candidate.substr(0, name.size()) == name) prefixed.push_back(&option);
  }
  if (!found) {
    if (prefixed.empty() || name.empty()) {
      error = "unrecognized option '" + Shown(word) + "'";
      return false;
    }
    if (prefixed.size() > 1) {
      error = "option '" + Shown(word) + "' is ambiguous; possibilities:";
      for (const TOption* option : prefixed) error += " '--" + std::string(option->Long) + "'";
      return false;
    }
    found = prefixed.front();
  }
  const std::string full = "--" + std::string(found->Long);
  std::string_view argument;
  switch (found->Argument) {
    case TArgument::None:
      if (equals != std::string_view::npos) {
        error = "option '" + full + "' doesn't allow an argument";
        return false;
      }
      break;
    case TArgument::Optional:
      if (equals != std::string_view::npos) argument = body.substr(equals + 1);
      break;
    case TArgument::Required:
      if (equals != std::string_view::npos) {
        argument = body.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        argument = args[++i];
      } else {
        error = "option '" + full + "' requires an argument";
        return false;
      }
      break;
  }
  return found->Apply(line, argument, error);
}

// One word of short options, "-kz", "-j4", "-C" followed by its argument as the next word.
bool ParseShort(const std::vector<std::string>& args, size_t& i, TCommandLine& line,
                std::string& error) {
  const std::string& word = args[i];
  for (size_t k = 1; k < word.size(); ++k) {
    const TOption* option = ShortOption(word[k]);
    if (!option) {
      error = "invalid option -- '" + Shown(word.substr(k, 1)) + "'";
      return false;
    }
    if (option->Argument == TArgument::None) {
      if (!option->Apply(line, {}, error)) return false;
      continue;
    }
    std::string_view argument;
    if (k + 1 < word.size()) {
      argument = std::string_view(word).substr(k + 1);
    } else if (i + 1 < args.size()) {
      argument = args[++i];
    } else {
      error = "option requires an argument -- '" + std::string(1, option->Short) + "'";
      return false;
    }
    return option->Apply(line, argument, error);
  }
  return true;
}

// Appends `text` wrapped to lines of at most `width` columns, the first from column `column`
// on, the others indented to `indent`.
void AppendWrapped(std::string& out, std::string_view text, size_t column, size_t indent,
                   size_t width) {
  bool first = true;
  while (!text.empty()) {
    const size_t room = width - column;
    size_t cut = text.size();
    if (cut > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
      if (cut == std::string_view::npos) cut = text.size();
    }
    if (!first) out += std::string(indent, ' ');
    out += text.substr(0, cut);
    out += '\n';
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    column = indent;
    first = false;
  }
}

}  // namespace

bool ParseShard(std::string_view text, uint32_t& shard, uint32_t& shards) {
  const size_t slash = text.find('/');
  unsigned long k = 0, n = 0;
  if (slash == std::string_view::npos || !ParseNumber(text.substr(0, slash), MaxShards, k) ||
      !ParseNumber(text.substr(slash + 1), MaxShards, n) || k == 0 || k > n)
    return false;
  shard = static_cast<uint32_t>(k - 1);
  shards = static_cast<uint32_t>(n);
  return true;
}

bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& line,
                      std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      line.Files.push_back(word);  // "-" alone is a file's name, as getopt_long leaves it
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word[1] == '-') {
      if (!ParseLong(args, i, line, error)) return false;
    } else if (!ParseShort(args, i, line, error)) {
      return false;
    }
  }
  return CheckSolveOptions(line, error);
}

std::string UsageText() {
  constexpr size_t Width = 79, Column = 24;
  std::string text =
      "Usage: wthorize [OPTION]... [FILE]...\n"
      "Convert GGS game archives (GGF) into a WTHOR game database and player file.\n"
      "\n"
      "Without FILE, every *.ggf file of the working directory is read, in the order\n"
      "the directory lists them; the outputs are GGS_2002.wtb and GGS.JOU there.\n"
      "\n"
      "Options:\n";
  for (const TOption& option : Options) {
    std::string left = option.Short ? std::string("  -") + option.Short + ", " : "      ";
    left += "--" + std::string(option.Long);
    if (option.Argument == TArgument::Required) left += "=" + std::string(option.ArgumentName);
    if (option.Argument == TArgument::Optional)
      left += "[=" + std::string(option.ArgumentName) + "]";
    text += left;
    if (left.size() + 2 > Column) {
      text += '\n';
      text += std::string(Column, ' ');
    } else {
      text += std::string(Column - left.size(), ' ');
    }
    AppendWrapped(text, option.Help, Column, Column, Width);
  }
  text +=
      "\n"
      "The outputs are replaced only when the whole run succeeds.\n"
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

std::string VersionText() {
  return "wthorize (wthorize) " WTHORIZE_VERSION
         "\n"
         "Copyright (C) 2026 the wthorize developers.\n"
         "License MIT: see the LICENSE file that comes with this program.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace wthorize
