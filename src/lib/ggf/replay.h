// The replay of a game's move tags: the only source of its moves, its final disc count and the
// verdict whether it was played to its end. No result tag is ever read.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/game_info.h"
#include "othello/types.h"

namespace wthorize {

struct TReplay {
  // Neither side can move at the end and every stored move is one of the 64 squares.
  bool Complete = false;
  // Every stored move is one of the 64 squares (a frame cell, 0 or a code of 100 and more would
  // give a record that readers of the database reject).
  bool AllSquares = true;
  // A move text whose row is no digit stopped the replay: the game cannot be converted.
  bool Unreadable = false;
  std::string_view BadMove;  // that move text, as its tag holds it
  // What the game can be played again from on bitboards, move by move: the start position
  // (valid when !StartOnCells: a plain position inside an all-Border frame), the side that
  // moved first and, bit i set, the stored move i (from 0) played by White.
  std::array<uint64_t, 2> StartDiscs{};  // Black's, White's
  bool StartOnCells = false;
  TSide StartSide = TSide::Black;
  uint64_t WhiteMoves = 0;
  // A complete game's final position: White's discs and the empty squares (BlackDiscs is in the
  // game record).
  uint8_t FinalWhite = 0;
  uint8_t FinalEmpty = 0;
};

// Replays the "]B[" and "]W[" move tags of `gameText` from `start`, `sideToMove` first, storing
// the moves in `game` and, for a complete game, BlackDiscs. The tag of the side to move is
// searched in the rest of the text: moves of the other side before it are skipped, and the
// replay ends where it is missing, at an empty move tag, or at a move that would be the 61st
// stored. Does not allocate or throw.
TReplay ReplayMoves(std::string_view gameText, const TBoard& start, TSide sideToMove,
                    TGameInfo& game);

}  // namespace wthorize
