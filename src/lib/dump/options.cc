#include "dump/options.h"

#include <string_view>

namespace wthor_dump {

const char* const TryHelpText = "Try 'wthor-dump --help' for more information.\n";

const char* const HelpText =
    "Usage: wthor-dump [OPTION]... FILE...\n"
    "List and check WTHOR game databases, player files and tournament files.\n"
    "\n"
    "The files are game databases (.wtb), any number of them, and at most one\n"
    "player file (.JOU) and one tournament file (.TRN), in any order; these two\n"
    "name the players and tournaments of the games.\n"
    "\n"
    "Options:\n"
    "      --csv          CSV (RFC 4180): a line of column names, one line a record\n"
    "      --json         JSON: an array of one object per record\n"
    "      --jsonl        JSON Lines: one JSON object a line\n"
    "      --raw          names as the bytes they are (default: UTF-8, decoded\n"
    "                     from ISO-8859-1 as WTHOR files store them)\n"
    "      --games        list the games (the default with a game database)\n"
    "      --players      list the player file (the default without one)\n"
    "      --tournaments  list the tournament file\n"
    "      --check        list nothing, only report the problems\n"
    "      --game=N       print game N as a transcript: the move number on each\n"
    "                     square\n"
    "      --board=N:M    print the position of game N after move M (0: the start)\n"
    "      --svg          with --game or --board: an SVG picture instead of text\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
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

std::string VersionText() {
  return "wthor-dump (wthorize) " WTHOR_DUMP_VERSION
         "\n"
         "Copyright (C) 2026 the wthorize developers.\n"
         "License MIT: see the LICENSE file that comes with this program.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

namespace {

enum class TOption {
  Csv,
  Json,
  Jsonl,
  Raw,
  Games,
  Players,
  Tournaments,
  Check,
  Game,
  Board,
  Svg,
  Help,
  Version
};

struct TLongOption {
  std::string_view Name;
  bool TakesArgument;
  TOption Option;
};

constexpr TLongOption LongOptions[] = {
    {"csv", false, TOption::Csv},
    {"json", false, TOption::Json},
    {"jsonl", false, TOption::Jsonl},
    {"raw", false, TOption::Raw},
    {"games", false, TOption::Games},
    {"players", false, TOption::Players},
    {"tournaments", false, TOption::Tournaments},
    {"check", false, TOption::Check},
    {"game", true, TOption::Game},
    {"board", true, TOption::Board},
    {"svg", false, TOption::Svg},
    {"help", false, TOption::Help},
    {"version", false, TOption::Version},
};

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// A whole number from 1 (or from 0 with `zero`) up to a billion; false for anything else.
bool ReadCount(std::string_view text, bool zero, size_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return zero || value > 0;
}

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// The option that `name` (without its dashes) names: itself, or the one option it begins;
// nullptr, with getopt_long's message in `error`, for none or several.
const TLongOption* FindLongOption(std::string_view name, std::string_view arg, std::string& error) {
  const TLongOption* found = nullptr;
  std::string possibilities;
  size_t matches = 0;
  for (const TLongOption& option : LongOptions) {
    if (option.Name == name) return &option;
    if (option.Name.substr(0, name.size()) != name) continue;
    found = &option;
    possibilities += " '--" + std::string(option.Name) + "'";
    ++matches;
  }
  if (matches == 1) return found;
  if (matches == 0)
    error = "unrecognized option " + Quote(arg);
  else
    error = "option " + Quote("--" + std::string(name)) +
            " is ambiguous; possibilities:" + possibilities;
  return nullptr;
}

struct TParse {
  TOptions& Options;
  std::string& Error;
  TOption FormatOption = TOption::Csv;
  bool FormatGiven = false;
  TOption PartOption = TOption::Games;
  bool PartGiven = false;
};

const char* NameOf(TOption option) {
  for (const TLongOption& entry : LongOptions)
    if (entry.Option == option) return entry.Name.data();
  return "";
}

bool Exclusive(TParse& parse, TOption option, TOption& given, bool& isGiven) {
  if (isGiven && given != option)
    return Fail(parse.Error, "options '--" + std::string(NameOf(given)) + "' and '--" +
                                 NameOf(option) + "' exclude each other");
  given = option;
  isGiven = true;
  return true;
}

bool Apply(TParse& parse, TOption option, std::string_view argument) {
  TOptions& options = parse.Options;
  switch (option) {
    case TOption::Csv:
    case TOption::Json:
    case TOption::Jsonl:
      options.Format = option == TOption::Csv    ? TFormat::Csv
                       : option == TOption::Json ? TFormat::Json
                                                 : TFormat::Jsonl;
      return Exclusive(parse, option, parse.FormatOption, parse.FormatGiven);
    case TOption::Games:
    case TOption::Players:
    case TOption::Tournaments:
      options.Part = option == TOption::Games     ? TPart::Games
                     : option == TOption::Players ? TPart::Players
                                                  : TPart::Tournaments;
      return Exclusive(parse, option, parse.PartOption, parse.PartGiven);
    case TOption::Raw:
      options.Raw = true;
      return true;
    case TOption::Check:
      options.CheckOnly = true;
      return true;
    case TOption::Svg:
      options.Svg = true;
      return true;
    case TOption::Help:
      options.Help = true;
      return true;
    case TOption::Version:
      options.Version = true;
      return true;
    case TOption::Game:
    case TOption::Board: {
      const TPicture picture = option == TOption::Game ? TPicture::Transcript : TPicture::Board;
      if (options.Picture != TPicture::None && options.Picture != picture)
        return Fail(parse.Error, "options '--game' and '--board' exclude each other");
      options.Picture = picture;
      const char* name = NameOf(option);
      if (picture == TPicture::Transcript) {
        if (!ReadCount(argument, false, options.Game))
          return Fail(parse.Error, "invalid argument " + Quote(argument) + " for '--" + name +
                                       "': give the game's number, from 1");
        return true;
      }
      const size_t colon = argument.find(':');
      if (colon == std::string_view::npos ||
          !ReadCount(argument.substr(0, colon), false, options.Game) ||
          !ReadCount(argument.substr(colon + 1), true, options.Move))
        return Fail(parse.Error, "invalid argument " + Quote(argument) + " for '--" + name +
                                     "': give GAME:MOVE, the game from 1, the move from 0");
      return true;
    }
  }
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, TOptions& options, std::string& error) {
  options = {};
  TParse parse{options, error};
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options.Files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg[1] != '-') {
      // Short options, which may be run together: only -h.
      for (size_t k = 1; k < arg.size(); ++k) {
        if (arg[k] != 'h') return Fail(error, "invalid option -- " + Quote(arg.substr(k, 1)));
        options.Help = true;
      }
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(2, equals - 2);
    const TLongOption* option = FindLongOption(name, arg, error);
    if (option == nullptr) return false;
    const std::string full = "--" + std::string(option->Name);
    std::string_view argument;
    if (equals != std::string::npos) {
      if (!option->TakesArgument)
        return Fail(error, "option " + Quote(full) + " doesn't allow an argument");
      argument = std::string_view(arg).substr(equals + 1);
    } else if (option->TakesArgument) {
      if (i + 1 >= args.size())
        return Fail(error, "option " + Quote(full) + " requires an argument");
      argument = args[++i];
    }
    if (!Apply(parse, option->Option, argument)) return false;
  }
  if (options.Help || options.Version) return true;
  if (options.Picture != TPicture::None) {
    const char* picture = options.Picture == TPicture::Transcript ? "'--game'" : "'--board'";
    if (parse.FormatGiven)
      return Fail(error, std::string("options ") + picture + " and '--" +
                             NameOf(parse.FormatOption) + "' exclude each other");
    if (parse.PartGiven)
      return Fail(error, std::string("options ") + picture + " and '--" + NameOf(parse.PartOption) +
                             "' exclude each other");
    if (options.CheckOnly)
      return Fail(error, std::string("options ") + picture + " and '--check' exclude each other");
  } else if (options.Svg) {
    return Fail(error, "option '--svg' needs '--game' or '--board'");
  }
  if (options.Files.empty()) return Fail(error, "no file given");
  return true;
}

}  // namespace wthor_dump
