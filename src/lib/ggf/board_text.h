// The "BO" tag: the start position of a GGF game.
#pragma once

#include <string_view>

#include "othello/types.h"

namespace wthorize {

// Reads a "BO" value ("8 <8 rows of 8, space-separated> <colour>") into `board` and
// `sideToMove`. When the size before the first space does not read as 8, returns false and sets
// neither. Characters other than "-", "*" and "O" leave their cell Border; a character whose
// cell is not one of the 64 squares (a board text laid out otherwise) is dropped. The standard
// start as GGF writes it is recognised without reading it cell by cell. Does not allocate or
// throw.
bool ParseBoard(std::string_view text, TSide& sideToMove, TBoard& board);

}  // namespace wthorize
