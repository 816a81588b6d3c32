#include "solve_tool/options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "solve/position_text.h"

namespace wthor_solve {

namespace {

using wthorize::EscapedText;

// An option: its letter (0 for none), its long name, the name of its argument (nullptr for
// none), the text of --help, and what it does.
struct TOptionRow {
  char Letter;
  const char* Name;
  const char* Argument;
  const char* Help;
  bool (*Apply)(TOptions& options, const char* argument, std::string& error);
};

bool ApplyJobs(TOptions& options, const char* text, std::string& error) {
  unsigned long value = 0;
  bool valid = *text != '\0';
  for (const char* c = text; *c && valid; ++c) {
    valid = *c >= '0' && *c <= '9';
    value = value * 10 + static_cast<unsigned long>(*c - '0');
    valid = valid && value <= MaxJobs;
  }
  if (!valid || value == 0) {
    error = "option '--jobs' needs a number from 1 to " + std::to_string(MaxJobs) + ", not '" +
            EscapedText(text) + "'";
    return false;
  }
  options.Jobs = static_cast<unsigned>(value);
  return true;
}

constexpr TOptionRow Rows[] = {
    {'j', "jobs", "N", "solve N positions at once, on N threads (default 1)", ApplyJobs},
    {0, "json", nullptr, "print the results as a JSON array, one object a position",
     [](TOptions& options, const char*, std::string&) { return options.Json = true; }},
    {0, "merge", nullptr, "merge solve caches: FILE... is OUT.db IN.db...",
     [](TOptions& options, const char*, std::string&) { return options.Merge = true; }},
    {'h', "help", nullptr, "display this help and exit",
     [](TOptions& options, const char*, std::string&) { return options.Help = true; }},
    {0, "version", nullptr, "output version information and exit",
     [](TOptions& options, const char*, std::string&) { return options.Version = true; }},
};
constexpr int RowCount = static_cast<int>(std::size(Rows));

// getopt_long reports a long option by its index in the table, offset past the letters.
constexpr int LongCode = 256;

std::string OptionLine(const TOptionRow& row) {
  std::string line = row.Letter ? std::string("  -") + row.Letter + ", " : "      ";
  line += std::string("--") + row.Name;
  if (row.Argument) line += std::string("=") + row.Argument;
  line.resize(std::max<size_t>(line.size() + 2, 20), ' ');
  return line + row.Help + "\n";
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error) {
  options = {};
  std::vector<option> longOptions;
  std::string letters = ":";  // ':' first: a missing argument is told apart from an unknown option
  for (int i = 0; i < RowCount; ++i) {
    longOptions.push_back({Rows[i].Name, Rows[i].Argument ? required_argument : no_argument,
                           nullptr, LongCode + i});
    if (Rows[i].Letter) letters += std::string(1, Rows[i].Letter) + (Rows[i].Argument ? ":" : "");
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> storage(args);
  std::vector<char*> argv;
  static char program[] = "wthor-solve";
  argv.push_back(program);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);
  opterr = 0;
  optind = 0;  // glibc: a full restart of the scan, also for a second command line in a process
  for (;;) {
    const int code = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    const std::string arg = EscapedText(argv[static_cast<size_t>(optind - 1)]);
    const bool isLong = arg.rfind("--", 0) == 0;
    const std::string name = arg.substr(0, arg.find('='));
    if (code == ':') {
      error = isLong ? "option '" + name + "' requires an argument"
                     : "option requires an argument -- '" +
                           EscapedText(std::string(1, static_cast<char>(optopt))) + "'";
      return false;
    }
    if (code == '?') {
      if (!isLong) {
        error = "invalid option -- '" + EscapedText(std::string(1, static_cast<char>(optopt))) +
                "'";
      } else if (optopt >= LongCode) {
        error = "option '" + name + "' doesn't allow an argument";
      } else {
        std::string matches;
        int count = 0;
        for (const TOptionRow& row : Rows)
          if (std::strncmp(row.Name, name.c_str() + 2, name.size() - 2) == 0) {
            matches += std::string(" '--") + row.Name + "'";
            ++count;
          }
        error = count > 1 ? "option '" + name + "' is ambiguous; possibilities:" + matches
                          : "unrecognized option '" + arg + "'";
      }
      return false;
    }
    const TOptionRow* row = nullptr;
    for (const TOptionRow& candidate : Rows)
      if (code >= LongCode ? &candidate == &Rows[code - LongCode] : candidate.Letter == code)
        row = &candidate;
    if (!row->Apply(options, optarg, error)) return false;
  }
  for (int i = optind; i < argc; ++i) options.Files.emplace_back(argv[static_cast<size_t>(i)]);
  if (options.Merge && !options.Help && !options.Version) {
    if (options.Json || options.Jobs != 1) {
      error = std::string("option '--merge' cannot go with '") + (options.Json ? "--json" : "--jobs") +
              "'";
      return false;
    }
    if (options.Files.size() < 2) {
      error = "option '--merge' needs the output cache and at least one input cache";
      return false;
    }
  }
  return true;
}

std::string HelpText() {
  std::string text =
      "Usage: wthor-solve [OPTION]... [FILE]...\n"
      "  or:  wthor-solve --merge OUT.db IN.db...\n"
      "Solve Othello endgame positions exactly, with perfect play by both sides.\n"
      "\n"
      "Positions are read one a line from the FILEs, or from standard input when\n"
      "no FILE is given (\"-\" names it too): 64 characters for a1..h8 row by row\n"
      "(X or * Black, O White, - empty), a blank and the side to move, X or O;\n"
      "anything after a ';' is a comment, and empty lines are passed over.\n"
      "For each position, in input order, one line gives the side to move and its\n"
      "exact score (its final disc difference, the empty squares going to the\n"
      "winner: even, -64 to 64), a best move (\"pass\" when it must pass, \"none\"\n"
      "when the game is over), the positions searched and the time; a last line\n"
      "gives the totals.\n"
      "\n"
      "Options:\n";
  for (const TOptionRow& row : Rows) text += OptionLine(row);
  text +=
      "\n"
      "A line that is not a position is reported on standard error with its file and\n"
      "line number; the other lines are still solved.\n"
      "\n"
      "With --merge, the solve caches IN.db... (of wthorize --solve-cache) are merged\n"
      "into OUT.db (made when missing), each checked; a line per input tells its\n"
      "positions and how many were new. Merging twice changes nothing; two caches\n"
      "that score a position differently are a failure.\n"
      "Exit status: 0 when every line was read and solved (or the caches merged), 1\n"
      "when a line was not a position, an input or the output failed (or a merge),\n"
      "2 for a wrong command line.\n"
      "\n"
      "Example:\n"
      "  wthor-solve -j 4 endgames.txt\n"
      "\n"
      "Report bugs to: the wthorize project's issue tracker.\n";
  return text;
}

std::string VersionText() {
  return "wthor-solve (wthorize) " WTHOR_SOLVE_VERSION
         "\n"
         "Copyright (C) 2026 the wthorize developers.\n"
         "License MIT: see the LICENSE file that comes with this program.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace wthor_solve
