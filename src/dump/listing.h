// The listings of the WTHOR files in the output formats of dump/table.h. In text form a listing
// starts with the file's header decoded, one "field: value" line each; CSV and JSON hold only
// the records. The columns are the same in every format:
//   games:        game, [tournament,] black, white, score, theoretical, moves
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

// Lists the game database `bytes`, which WhyNotWthor accepts: in text the header (creation date,
// games, year of the games, board size, depth); then one row per whole record, games counted
// from 1. Players are named from the player file when it is given, else shown by number; the
// tournament column is there only when a tournament file is given. Checks every record: player
// and tournament numbers outside the given files, scores above the board's squares, the moves.
// With TFormat::Nothing it only checks.
void ListGameDatabase(std::string_view bytes, const TNameFiles& names, TFormat format,
                      std::ostream& out, TFindings& findings);

// Lists the names of a player or tournament file: in text its header (creation date, count of
// records), then one row per name, numbered from 0 as the game records number them.
void ListNameFile(TFileKind kind, const TWthorHeader& header, const std::vector<std::string>& names,
                  TFormat format, std::ostream& out);

}  // namespace wthor_dump
