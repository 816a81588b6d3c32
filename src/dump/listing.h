// The text listing of a WTHOR file: its header decoded, then one tab-separated line per record.
// What is wrong with the file goes to the findings; the listing shows what could be read.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dump/checks.h"

namespace wthor_dump {

// Lists the game database `bytes`: the header (creation date, games, year of the games, board
// size, depth), then "game, black, white, score, theoretical score, moves" for every whole
// record, games counted from 1. Players are named from `names` (indexed by player number) when it
// is given, else shown by number. Files of board size other than 0 or 8 list only the header.
void ListGameDatabase(std::string_view bytes, const std::vector<std::string>* names,
                      std::ostream& out, TFindings& findings);

// Lists the player file `bytes`: the header (creation date, names), then "number, name" for
// every whole name record, numbered from 0 as the game records number the players.
void ListPlayerFile(std::string_view bytes, std::ostream& out, TFindings& findings);

}  // namespace wthor_dump
