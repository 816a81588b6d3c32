// The listings of the WTHOR files in the output formats of dump/table.h. In text form a listing
// starts with the file's header decoded, one "field: value" line each; CSV and JSON hold only
// the records. The columns are the same in every format:
//   games:        game, year, [tournament,] black, white, score, theoretical, moves
//   player file:  number, name
//   tournaments:  number, name
// What is wrong with a record goes to the findings; the listing shows what could be read.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dump/checks.h"
#include "dump/table.h"

namespace wthor_dump {

// The names a game listing shows for the numbers in its records; nullptr for a file not given.
struct TNameFiles {
  const std::vector<std::string>* Players = nullptr;
  const std::vector<std::string>* Tournaments = nullptr;
};

// A game database to list, which WhyNotWthor accepts, and where its findings go.
struct TDatabaseInput {
  std::string Path;
  std::string_view Bytes;
  TFindings* Findings = nullptr;
};

// How many records of one database name a player or tournament beyond the given files: when
// there are any, the database and that file do not belong together.
struct TBeyondNames {
  size_t Players = 0;
  size_t Tournaments = 0;
};

// Lists the game databases in the order given, as one table: in text first the header of each
// (with a "file:" line when there are several: creation date, games, year of the games, board
// size, depth); then one row per whole record, games counted from 1 in each database, the year
// of the games from its header. Players are named from the player file when it is given, else
// shown by number; the tournament column is there only when a tournament file is given. Checks
// every record: player and tournament numbers outside the given files, scores above the board's
// squares, the moves. With TFormat::Nothing it only checks. `cells`: see dump/table.h.
std::vector<TBeyondNames> ListGameDatabases(const std::vector<TDatabaseInput>& databases,
                                            const TNameFiles& names, TFormat format,
                                            TCellText cells, std::ostream& out);

// Lists the names of a player or tournament file: in text its header (creation date, count of
// records), then one row per name, numbered from 0 as the game records number them.
void ListNameFile(TFileKind kind, const TWthorHeader& header, const std::vector<std::string>& names,
                  TFormat format, TCellText cells, std::ostream& out);

// "2002" or "0 (8x8)": the board size of a header as the listing shows it.
std::string BoardText(uint8_t boardSize);

}  // namespace wthor_dump
