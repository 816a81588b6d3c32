/*
 * Describes the command line as a table of options whose handlers write into one TParse, and
 * builds the help text from the same table. Conflicts between options of one kind are found by the
 * handlers while the arguments are read; conflicts across kinds wait until all are read, because
 * the options may come in any order. Every error leaves through FailUsage, so a caller gets either
 * a consistent set of options or an exception.
 */
#include "dump/options.h"

#include <string_view>

#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/usage_failure.h"
#include "cli/values.h"

namespace wthor_dump {

namespace cli = wthorize::cli;

namespace {

using cli::TArgument;

// What the parse keeps beside the options: which of the options that exclude each other were
// given, by name ("" for none).
struct TParse : TOptions {
  // Kept as names because TOptions cannot tell an option given from a default, and because the
  // messages quote the name.
  std::string_view FormatGiven;  // csv, json or jsonl
  std::string_view PartGiven;    // games, players or tournaments
};

using TOption = cli::TOption<TParse>;

using cli::FailUsage;

// Repeating an option passes, since the name is equal: '--csv --csv' is accepted, while '--csv
// --json' finds "csv" in `given` and fails. `given` must start empty, which stands for no option
// so far.
void Exclusive(std::string_view& given, std::string_view option) {
  if (!given.empty() && given != option)
    FailUsage("options '--" + std::string(given) + "' and '--" + std::string(option) +
              "' exclude each other");
  given = option;
}

// --csv, --json, --jsonl: one of them, given any number of times.
template <TFormat Format, cli::TName Name>
void SetFormat(TParse& parse, std::string_view) {
  // Stored before the conflict check, which does no harm: a conflict throws, and the half-changed
  // parse is never returned.
  parse.Format = Format;
  Exclusive(parse.FormatGiven, Name.View());
}

// --games, --players, --tournaments: the same.
template <TPart Part, cli::TName Name>
void SetPart(TParse& parse, std::string_view) {
  parse.Part = Part;
  Exclusive(parse.PartGiven, Name.View());
}

// A whole number from 1 (or from 0 with `zero`) up to a billion; false for anything else.
bool ReadCount(std::string_view text, bool zero, size_t& value) {
  // The length is tested first, so ten characters are refused whatever their value, even
  // "0000000001"; the largest number accepted is 999999999. On failure `value` keeps what it had.
  const auto number =
      text.size() <= 9 ? cli::ParseNumber(text, zero ? 0 : 1, 999999999) : std::nullopt;
  if (number) value = *number;
  return number.has_value();
}

// The same option may come again, and its last argument wins: '--game=3 --game=5' leaves game 5.
// Mixing the two fails, as both store their number in the same Game field.
void SetPicture(TOptions& options, TPicture picture) {
  if (options.Picture != TPicture::None && options.Picture != picture)
    FailUsage("options '--game' and '--board' exclude each other");
  options.Picture = picture;
}

// clang-format off
constexpr TOption Options[] = {
  {"csv", 0, TArgument::None, {}, SetFormat<TFormat::Csv, "csv">,
   "CSV (RFC 4180): a line of column names, one line a record"},
  {"json", 0, TArgument::None, {}, SetFormat<TFormat::Json, "json">,
   "JSON: an array of one object per record"},
  {"jsonl", 0, TArgument::None, {}, SetFormat<TFormat::Jsonl, "jsonl">,
   "JSON Lines: one JSON object a line"},
  {"raw", 0, TArgument::None, {}, cli::SetFlag<TParse, &TParse::Raw>,
   "names as the bytes they are (default: UTF-8, decoded\n"
   "from ISO-8859-1 as WTHOR files store them)"},
  {"games", 0, TArgument::None, {}, SetPart<TPart::Games, "games">,
   "list the games (the default with a game database)"},
  {"players", 0, TArgument::None, {}, SetPart<TPart::Players, "players">,
   "list the player file (the default without one)"},
  {"tournaments", 0, TArgument::None, {}, SetPart<TPart::Tournaments, "tournaments">,
   "list the tournament file"},
  {"check", 0, TArgument::None, {}, cli::SetFlag<TParse, &TParse::CheckOnly>,
   "list nothing, only report the problems"},
  {"game", 0, TArgument::Required, "N",
   [](TParse& p, std::string_view a) {
     // Set before the number is read, so after '--board' a '--game' with a bad number is reported
     // as a conflict, not as an invalid argument.
     SetPicture(p, TPicture::Transcript);
     if (!ReadCount(a, false, p.Game))
       FailUsage("invalid argument '" + std::string(a) +
                 "' for '--game': give the game's number, from 1");
   },
   "print game N as a transcript: the move number on each\n"
   "square"},
  {"board", 0, TArgument::Required, "N:M",
   [](TParse& p, std::string_view a) {
     SetPicture(p, TPicture::Board);
     // For "3:20" the colon is at 1, leaving "3" for the game and "20" for the move. The npos test
     // must stay first: npos + 1 wraps to 0, and the whole text would be read as the move.
     const size_t colon = a.find(':');
     if (colon == std::string_view::npos || !ReadCount(a.substr(0, colon), false, p.Game) ||
         !ReadCount(a.substr(colon + 1), true, p.Move))
       FailUsage("invalid argument '" + std::string(a) +
                 "' for '--board': give GAME:MOVE, the game from 1, the move from 0");
   },
   "print the position of game N after move M (0: the start)"},
  {"svg", 0, TArgument::None, {}, cli::SetFlag<TParse, &TParse::Svg>,
   "with --game or --board: an SVG picture instead of text"},
  cli::HelpOption<TParse, &TParse::Help>,
  cli::VersionOption<TParse, &TParse::Version>,
};
// clang-format on

std::string MakeHelpText() {
  // The option lines are generated from the table above, so a new entry there needs no edit here.
  // The columns, exit statuses and examples are plain text and must be changed by hand along with
  // the code they describe.
  return "Usage: wthor-dump [OPTION]... FILE...\n"
         "List and check WTHOR game databases, player files and tournament files.\n"
         "\n"
         "The files are game databases (.wtb), any number of them, and at most one\n"
         "player file (.JOU) and one tournament file (.TRN), in any order; these two\n"
         "name the players and tournaments of the games.\n"
         "\n"
         "Options:\n" +
         cli::OptionLines(Options, 21) +
         "\n"
         "Columns, the same in every format:\n"
         "  games        game        the game's number in its database, from 1\n"
         "               year        the year of the games, from the database's header\n"
         "               tournament  its tournament (only with a tournament file)\n"
         "               black       the black player, named when a player file is given\n"
         "               white       the white player, the same way\n"
         "               score       Black's discs at the end\n"
         "               theoretical Black's theoretical score, as the file gives it\n"
         "               moves       in a1 notation, a1..h8 (8x8) or a1..j10 (10x10)\n"
         "  players      number      the player's number, from 0\n"
         "               name        the name\n"
         "  tournaments  number      the tournament's number, from 0\n"
         "               name        the name\n"
         "Without --csv, --json or --jsonl the columns are separated by tabs, after the\n"
         "headers of the files; names are UTF-8 there when the locale's character set\n"
         "is UTF-8, else the bytes of the file; on a terminal control bytes show as\n"
         "\\ooo (octal).\n"
         "\n"
         "Problems go to standard error, one \"wthor-dump: FILE: message\" line each.\n"
         "Exit status: 0 well formed, 1 malformed, unreadable or not a WTHOR file (or,\n"
         "with --game or --board, a game that cannot be shown), 2 a wrong command line.\n"
         "\n"
         "Examples:\n"
         "  wthor-dump GGS_2002.wtb GGS.JOU\n"
         "      the games, players by name\n"
         "  wthor-dump --csv WTH_*.wtb WTHOR.JOU > games.csv\n"
         "      every year's games as one CSV table, in UTF-8\n"
         "  wthor-dump --board=3:20 --svg GGS_2002.wtb GGS.JOU > game.svg\n"
         "      game 3 after move 20 as an SVG picture\n"
         "\n"
         "Report bugs to: the wthorize project's issue tracker.\n";
}

// The checks of options that exclude each other across kinds, once all are read.
void CheckPicture(const TParse& parse) {
  // The base part of the parse, for the fields that callers see too; the names of the given
  // options are reached through `parse` itself.
  const TOptions& options = parse;
  // Without a picture only '--svg' can be wrong here. '--check' together with a format or a part
  // is let through.
  if (options.Picture == TPicture::None) {
    if (options.Svg) FailUsage("option '--svg' needs '--game' or '--board'");
    return;
  }
  const std::string picture = options.Picture == TPicture::Transcript ? "'--game'" : "'--board'";
  // Tests the name and not Format, whose Text value would not say which option to quote. '--raw'
  // is not tested in this function and may go with a picture.
  if (!parse.FormatGiven.empty())
    FailUsage("options " + picture + " and '--" + std::string(parse.FormatGiven) +
              "' exclude each other");
  if (!parse.PartGiven.empty())
    FailUsage("options " + picture + " and '--" + std::string(parse.PartGiven) +
              "' exclude each other");
  if (options.CheckOnly) FailUsage("options " + picture + " and '--check' exclude each other");
}

}  // namespace

// Filled during dynamic initialisation at program start, so a static object in another source file
// must not read it from its own initialiser: the order between source files is not fixed.
const std::string HelpText = MakeHelpText();

std::string VersionText() { return cli::VersionText("wthor-dump", WTHOR_DUMP_VERSION); }

TOptions ParseOptions(const std::vector<std::string>& args) {
  TParse parse;
  cli::ParseArguments(args, Options, parse, parse.Files);
  // Returns ahead of the checks below, so '--help' needs no file and '--svg --help' is no error.
  // Conflicts that a handler finds are thrown inside ParseArguments, before this line.
  if (parse.Help || parse.Version) return parse;
  CheckPicture(parse);
  if (parse.Files.empty()) FailUsage("no file given");
  // Returns only the TOptions part of the parse; FormatGiven and PartGiven have served their
  // purpose in the checks and are dropped.
  return parse;
}

}  // namespace wthor_dump
