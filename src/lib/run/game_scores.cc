/*
 * Computes Black's score with the empties given to the winner, and replays a game's stored moves
 * to the first position with at most `depth` empty squares, for solving.
 */
#include "run/game_scores.h"

#include <bit>

#include "othello/replay_board.h"

namespace wthorize {

uint8_t StandardBlackScore(int black, int white, int empty) {
  if (black > white) return static_cast<uint8_t>(black + empty);
  if (black < white) return static_cast<uint8_t>(black);
  // With the three counts adding up to 64, a draw leaves an even number of empties, so 30-30 with
  // 4 empty gives exactly 32.
  return static_cast<uint8_t>(black + empty / 2);
}

TGameScores ScoresOfGame(const TGameRead& read, int depth) {
  TGameScores scores;
  scores.StandardBlack =
      StandardBlackScore(read.Game.BlackDiscs, read.Replay.FinalWhite, read.Replay.FinalEmpty);
  if (read.Replay.StartOnCells || depth <= 0) return scores;
  // Every stored move of a complete game is one of the 64 squares, so the bitboards are enough:
  // the replay never leaves them.
  TReplayBoard board{};
  board.Discs = read.Replay.StartDiscs;
  board.OnCells = false;
  const auto empties = [&] { return 64 - std::popcount(board.Discs[0] | board.Discs[1]); };
  TSide mover = read.Replay.StartSide;
  for (int slot = 0; slot < read.Game.MoveCount && empties() > depth; ++slot) {
    const TSide side = (read.Replay.WhiteMoves >> slot & 1) != 0 ? TSide::White : TSide::Black;
    ReplayMove(board, side, read.Game.Moves[size_t(slot)]);
    // The mover is the opponent of whoever moved last, even if that opponent must pass.
    mover = OtherSide(side);
  }
  const size_t own = mover == TSide::Black ? 0 : 1;
  scores.Solvable = true;
  scores.Mover = mover;
  // The mover's discs come first, whichever colour that is.
  scores.Position = {board.Discs[own], board.Discs[1 - own]};
  return scores;
}

}  // namespace wthorize
