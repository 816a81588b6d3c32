// What a run met, counted per input file and in total (--stats), as a table or as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ggf/game_reading.h"

namespace wthorize {

enum class TStatsFormat : uint8_t { None, Text, Json };

struct TGameCounts {
  uint64_t CutOut = 0;          // game texts that are not empty
  uint64_t Standard = 0;        // of those, standard 8x8 Othello games
  uint64_t Complete = 0;        // standard games played to their end and written
  uint64_t Incomplete = 0;      // standard games that stopped while a side could move
  uint64_t NotOthello = 0;      // passed over: the "GM" tag is not Othello
  uint64_t OtherType = 0;       // passed over: another type of game ("8r", "s8r18", no "TY")
  uint64_t OtherBoardSize = 0;  // passed over: another board size ("10")
  uint64_t NoSquareMove = 0;    // standard games with a stored move that is no square
  uint64_t Turned = 0;          // complete games whose moves a symmetry turned to start at f5
  uint64_t NotTurned = 0;       // complete games that no symmetry brings to f5
  uint64_t Unreadable = 0;      // standard games with a move text that cannot be read (-k)
  uint64_t Duplicate = 0;       // complete games passed over as met before (--unique)
};

// The players of the run: the names written to the player file, and those that did not fit.
struct TPlayerFigures {
  int32_t Written = 0;
  int32_t Beyond = 0;
};

// Counts one game as the read met it; `duplicate`: a complete game passed over by
// --unique, counted as that alone.
void CountGame(TGameCounts& counts, const TGameRead& game, bool duplicate = false);

// The table: a line of column names, one line per file, the total, then the players. Each
// column is as wide as its widest figure or its name.
std::string StatsTable(const std::vector<std::string>& files,
                       const std::vector<TGameCounts>& counts, TPlayerFigures players);

// The same as one JSON object on one line: {"files":[{"file":...,"games":...},...],
// "total":{...},"players":N,"players_not_written":M}. A file name is written as UTF-8 where it
// is, its other bytes read as ISO-8859-1.
std::string StatsJson(const std::vector<std::string>& files, const std::vector<TGameCounts>& counts,
                      TPlayerFigures players);

}  // namespace wthorize
