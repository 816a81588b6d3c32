// What a run met, counted per input file and in total (--stats), and the table of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ggf/game_reading.h"

namespace wthorize {

struct TGameCounts {
  uint64_t CutOut = 0;          // game texts that are not empty
  uint64_t Standard = 0;        // of those, standard 8x8 Othello games
  uint64_t Complete = 0;        // standard games played to their end: written
  uint64_t Incomplete = 0;      // standard games that stopped while a side could move
  uint64_t NotOthello = 0;      // passed over: the "GM" tag is not Othello
  uint64_t OtherType = 0;       // passed over: another type of game ("8r", "s8r18", no "TY")
  uint64_t OtherBoardSize = 0;  // passed over: another board size ("10")
  uint64_t NoSquareMove = 0;    // standard games with a stored move that is no square
  uint64_t Turned = 0;          // complete games whose moves a symmetry turned to start at f5
  uint64_t NotTurned = 0;       // complete games that no symmetry brings to f5
  uint64_t Unreadable = 0;      // standard games with a move text that cannot be read (-k)
};

// Counts one game as the read met it.
void CountGame(TGameCounts& counts, const TGameRead& game);

// The table: one line per file, then the total, then the number of players.
std::string StatsTable(const std::vector<std::string>& files,
                       const std::vector<TGameCounts>& counts, int32_t players);

}  // namespace wthorize
