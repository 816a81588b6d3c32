// One game as players read it: the classic transcript (the number of the move played on each
// square, the four starting discs) and the position after a chosen move (X Black, O White,
// - empty, and the side to move), each under a line naming the players, the tournament, the
// year, the score and the theoretical score; as text or as an SVG picture.
//
// The position is replayed from the standard start by the board rules of othello/board.h, so
// it is drawn for 8x8 games only; a transcript needs no replay and is drawn for both boards.
// WTHOR records store no passes: a side that cannot move passes before the next move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/moves.h"

namespace wthor_dump {

// What the line above a picture says; the names are already as the output shows them.
struct TGameSummary {
  size_t Game = 0;
  std::string Black, White, Tournament;  // a name, or "player 3" / "tournament 7"
  unsigned Year = 0;
  unsigned Score = 0, Theoretical = 0;
};

// "Alice (black) - Bob (white), Open, 2002: score 33, theoretical 33".
std::string SummaryLine(const TGameSummary& summary);

// The squares of a board, row by row from a1: for a transcript the move number (0 none), the
// starting discs marked; for a position the disc on each square.
enum class TMark : uint8_t { None, Black, White };

struct TTranscript {
  unsigned Size = 8;
  std::vector<unsigned> MoveNumber;  // Size * Size squares, row by row from a1
  std::vector<TMark> StartDisc;      // the four discs of the start
};

// The transcript of `moves`, the move bytes up to the first zero byte. Throws DumpFailure, which
// names no file (the caller knows the game), when a move is no square or falls on a square
// already taken: "move 3 (d3) falls on a square already taken".
TTranscript TranscriptOf(const TBoardGeometry& board, std::string_view moves);

enum class TToMove : uint8_t { Black, White, Nobody };

struct TPosition {
  std::array<TMark, 64> Squares{};  // row by row from a1
  size_t Moves = 0;                 // moves played
  std::string LastMove;             // "e3"; empty at the start
  TToMove Next = TToMove::Black;
};

// The 8x8 position after the first `count` of `moves` (the move bytes up to the first zero
// byte). Throws DumpFailure, naming no file, when there are fewer moves or one cannot be played.
TPosition PositionAfter(std::string_view moves, size_t count);

// "after move 20 (e3): White to move", "the start: Black to move", "...: neither side can move".
std::string PositionLine(const TPosition& position);

std::string TranscriptText(const TGameSummary& summary, const TTranscript& transcript);
std::string PositionText(const TGameSummary& summary, const TPosition& position);

// SVG documents (UTF-8): the board, its coordinates, the discs (class "disc black" or "disc
// white"), the move numbers (class "move"), the summary as the title and a caption below.
// `summary` names are UTF-8.
std::string TranscriptSvg(const TGameSummary& summary, const TTranscript& transcript);
std::string PositionSvg(const TGameSummary& summary, const TPosition& position);

}  // namespace wthor_dump
