/*
 * Turns the program's arguments into a TOptions and builds the help and version texts. One table,
 * Rows, drives both sides: ParseArguments matches the words against it and runs the row's action
 * on the options, and HelpText prints its option lines from it. Rules that involve more than one
 * option cannot sit in a row, so ParseOptions tests them once all the arguments are read. A wrong
 * command line leaves through FailUsage, which RunWthorSolve reports as a usage error.
 */
#include "solve_tool/options.h"

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/usage_failure.h"
#include "cli/values.h"
#include "solve/position_text.h"

namespace wthor_solve {

namespace {

namespace cli = wthorize::cli;
using wthorize::EscapedText;
using cli::TArgument;
using TOption = cli::TOption<TOptions>;

// clang-format off
constexpr TOption Rows[] = {
  {"jobs", 'j', TArgument::Required, "N",
   [](TOptions& options, std::string_view text) {
     // The range keeps out 0, which would leave a parallel run without workers, and the upper
     // bound of 1024 makes the cast to unsigned below lossless.
     const auto jobs = cli::ParseNumber(text, 1, MaxJobs);
     if (!jobs)
       cli::FailUsage(cli::NeedsMessage("jobs", "a number from 1 to " + std::to_string(MaxJobs),
                                        text, EscapedText));
     options.Jobs = static_cast<unsigned>(*jobs);
   },
   "solve N positions at once, on N threads (default 1)"},
  {"json", 0, TArgument::None, {},
   cli::SetFlag<TOptions, &TOptions::Json>,
   "print the results as a JSON array, one object a position"},
  {"merge", 0, TArgument::None, {},
   cli::SetFlag<TOptions, &TOptions::Merge>,
   "merge solve caches: FILE... is OUT.db IN.db..."},
  cli::HelpOption<TOptions, &TOptions::Help>,
  cli::VersionOption<TOptions, &TOptions::Version>,
};
// clang-format on

}  // namespace

TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions options;
  // The words quoted are shown as the positions' texts are, a backslash doubled.
  cli::ParseArguments(args, Rows, options, options.Files, EscapedText);
  // Help and version win over the merge rules: "--merge --help" prints the help rather than a
  // complaint about missing files, as RunWthorSolve also tests them before it merges.
  if (options.Merge && !options.Help && !options.Version) {
    // Jobs is compared with its default in TOptions, so a change of that default must be made here
    // too. When both options are given, as in "--merge --json -j 4", the message names --json.
    if (options.Json || options.Jobs != 1)
      cli::FailUsage(std::string("option '--merge' cannot go with '") +
                     (options.Json ? "--json" : "--jobs") + "'");
    // RunMerge takes the first name as the output and the rest as inputs, so "--merge OUT.db"
    // alone is refused here, before a cache is opened.
    if (options.Files.size() < 2)
      cli::FailUsage("option '--merge' needs the output cache and at least one input cache");
  }
  return options;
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
  // A row added to Rows shows up here by itself. The text before and after is written by hand and
  // must follow changes to the merge rules, the output or the exit statuses in solve_run.h.
  text += cli::OptionLines(Rows, 20);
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
  return cli::VersionText("wthor-solve", WTHOR_SOLVE_VERSION);
}

}  // namespace wthor_solve
