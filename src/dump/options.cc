/*
 * Holds the two fixed texts and turns the argument list into TOptions in one pass. Each argument
 * is either a file name or an option; two flags remember whether a format or a part was already
 * chosen, so that a contradiction can be told from a repetition. Checks on the number of files
 * wait until the whole list is read, because a request for help or the version makes them
 * pointless.
 */
#include "dump/options.h"

namespace wthor_dump {

const char* const UsageText =
    "usage: wthor-dump [--csv | --json] [--games | --players | --tournaments] FILE...\n"
    "       wthor-dump --check FILE...\n"
    "       wthor-dump --help | --version\n";

// The first three lines repeat UsageText, so a change to the syntax has to be made in both.
const char* const HelpText =
    "usage: wthor-dump [--csv | --json] [--games | --players | --tournaments] FILE...\n"
    "       wthor-dump --check FILE...\n"
    "       wthor-dump --help | --version\n"
    "\n"
    "Lists and checks WTHOR files: a game database (.wtb), a player file (.JOU) and a\n"
    "tournament file (.TRN), at most one of each, in any order. Given with a game database,\n"
    "the player and tournament files name the players and tournaments of its games.\n"
    "\n"
    "  --csv          CSV (RFC 4180): a line of column names, then one line per record\n"
    "  --json         JSON: an array of one object per record, the moves as an array\n"
    "  --games        list the games (the default when a game database is given)\n"
    "  --players      list the player file (the default without a game database)\n"
    "  --tournaments  list the tournament file\n"
    "  --check        list nothing, only report the problems\n"
    "  -h, --help     print this help\n"
    "  --version      print the version\n"
    "\n"
    "Columns, the same in every format:\n"
    "  games        game        the game's number, from 1\n"
    "               tournament  its tournament (only when a tournament file is given)\n"
    "               black       the black player, by name when a player file is given\n"
    "               white       the white player, the same way\n"
    "               score       Black's discs at the end\n"
    "               theoretical the theoretical score, as the file gives it\n"
    "               moves       in a1 notation, a1..h8 (8x8) or a1..j10 (10x10): f5d6c3...\n"
    "  players      number      the player's number, from 0\n"
    "               name        the name's bytes, unchanged\n"
    "  tournaments  number      the tournament's number, from 0\n"
    "               name        the name's bytes, unchanged\n"
    "Without --csv or --json the columns are separated by tabs, after the file's header.\n"
    "\n"
    "Problems go to standard error, one \"wthor-dump: FILE: message\" line each.\n"
    "Exit status: 0 well formed, 1 malformed, unreadable or not a WTHOR file,\n"
    "2 wrong arguments.\n";

namespace {

// Returns false so that the parser can set the reason and fail in one return statement.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error) {
  options = {};
  bool formatGiven = false, partGiven = false, optionsEnd = false;
  for (const std::string& arg : args) {
    // The length test covers "" and "-", which count as file names, and keeps arg[0] from being
    // examined in an empty string. After "--" everything is a file name, even "--csv" or a second
    // "--".
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options.Files.push_back(arg);
      continue;
    }
    TFormat format = TFormat::Text;
    TPart part = TPart::Default;
    if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "-h" || arg == "--help") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else if (arg == "--check") {
      options.CheckOnly = true;
    } else if (arg == "--csv" || arg == "--json") {
      format = arg == "--csv" ? TFormat::Csv : TFormat::Json;
      // Repeating the same format is accepted; only a different one fails. formatGiven is needed
      // because the default is Text: without it the first --csv would already look like a
      // conflict.
      if (formatGiven && options.Format != format)
        return Fail(error, "--csv and --json exclude each other");
      options.Format = format;
      formatGiven = true;
    } else if (arg == "--games" || arg == "--players" || arg == "--tournaments") {
      part = arg == "--games"     ? TPart::Games
             : arg == "--players" ? TPart::Players
                                  : TPart::Tournaments;
      // The same rule for the part: --games twice passes, --games with --players fails.
      if (partGiven && options.Part != part)
        return Fail(error, "--games, --players and --tournaments exclude each other");
      options.Part = part;
      partGiven = true;
    } else {
      // Fails at once, so an unknown option is an error even after --help.
      return Fail(error, "unknown option " + arg);
    }
  }
  // Help and version need no files, so they return before the files are counted.
  if (options.Help || options.Version) return true;
  if (options.Files.empty()) return Fail(error, "no file given");
  if (options.Files.size() > 3)
    return Fail(error,
                "at most three files: a game database, a player file and a tournament "
                "file");
  return true;
}

}  // namespace wthor_dump
