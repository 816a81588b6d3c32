// Reading one GGF game: names, start position, moves, and the replay that judges whether the
// game was played to its end. The result never comes from a result tag, only from the replay.
#pragma once

#include <string_view>

#include "ggf/conversion.h"
#include "ggf/game_info.h"
#include "othello/types.h"

// Reads a "BO" value ("8 <8 rows of 8, space-separated> <colour>") into `board` and
// `sideToMove`. When the size before the first space does not read as 8, returns false and sets
// neither. Characters other than "-", "*" and "O" leave their cell Border; a character whose
// cell is not one of the 64 squares (a board text laid out otherwise) is dropped.
bool ParseBoard(std::string_view text, TCell& sideToMove, TBoard& board);

// A move text ("f5", "D3/1.5", "pass", ...) as a square code, or PassSquare when it holds "PA"
// in any case. The column comes from the first character, the row from the second, which must
// be a digit: anything else throws a failed number conversion (RunFailure).
TSquare ParseMove(std::string_view text);

// Replays the "]B[" and "]W[" move tags of `gameText` from the start position, storing the
// moves in `game`; returns whether the game is complete: neither side can move at the end and
// every stored move is one of the 64 squares. Sets BlackDiscs for a complete game. A move that
// would be the 61st stored ends the replay. Throws RunFailure from ParseMove.
bool ReplayMoves(std::string_view gameText, const TBoard& start, TCell sideToMove, TGameInfo& game);

// Reads and replays one standard game. In the analysis pass, and for an incomplete game, its two
// names are registered (black first); a complete game of the export pass is normalised and
// written to the database. Returns whether the game is complete. Throws RunFailure.
bool ProcessGame(TConversion& conversion, std::string_view gameText, bool analyse);
