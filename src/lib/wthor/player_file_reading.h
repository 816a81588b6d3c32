// Reading an existing WTHOR player file (the federation's WTHOR.JOU, an earlier GGS.JOU) to
// start the player table from: its names keep their numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wthorize {

// The names of the player file held in `bytes`, by player number: each record's bytes up to its
// first zero byte (all 20 when it has none). Throws RunFailure at `where`, its message the reason
// ("its player 0 is not \"???\""), when the bytes are no player file: shorter than the header, a
// header that counts games or has a board size, a size other than 16 + 20 times the header's
// name count, or a player 0 that is not "???" (a file of no names included: the first player met
// would take the place of "???").
std::vector<std::string> ReadPlayerFileNames(std::string_view bytes, std::string_view where);

}  // namespace wthorize
