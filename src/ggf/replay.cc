#include "ggf/replay.h"

#include <array>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ggf/game_text.h"
#include "ggf/move_text.h"
#include "othello/replay_board.h"

namespace wthorize {

namespace {

constexpr auto PlayingSquares = [] {
  std::array<bool, 256> squares{};
  for (unsigned code = 0; code < squares.size(); ++code) squares[code] = IsPlayingSquare(code);
  return squares;
}();

}  // namespace

TReplay ReplayMoves(std::string_view gameText, const TBoard& start, TSide sideToMove,
                    TGameInfo& game) {
  TReplay replay;
  TReplayBoard board;
  StartReplay(board, start);
  replay.StartDiscs = board.Discs;
  replay.StartOnCells = board.OnCells;
  replay.StartSide = sideToMove;
  // The colour whose tag is searched next and the colour that plays the next move change
  // together at every move read, pass or not, so one variable serves as both.
  TSide mover = sideToMove;
  const char* const text = gameText.data();
  const size_t size = gameText.size();
  size_t rest = 0;  // where the part of the text still to be searched starts
  for (;;) {
    const char colour = mover == TSide::Black ? 'B' : 'W';
    uint16_t move = 0;
    bool read = false;  // move read, rest at the "]" after its value
#ifdef __SSE2__
    // In a well-formed game the rest starts with the "]" that closed the last move, so the next
    // move tag is nearly always right there, its value (evaluation and time included) shorter
    // than 29 bytes and in the common form of ReadMoveText: a 32-byte look then finds the tag,
    // the "]" after its value and the move. Any other case takes the general way below, from
    // the same rest; so do the last bytes of the text, 16 at a time.
    if (size - rest >= 16) {
      const __m128i closing = _mm_set1_epi8(']');
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + rest));
      // x86 is little-endian: the first byte is the lowest.
      const unsigned head = static_cast<unsigned>(_mm_cvtsi128_si32(chunk));
      unsigned closes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, closing)));
      if (size - rest >= 32) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + rest + 16));
        closes |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, closing))) << 16;
      }
      // Bit 0 is the tag's own "]"; bits 1 and 2 (the colour and "[") never are one.
      closes &= ~1u;
      const unsigned char first = static_cast<unsigned char>(head >> 24);
      const unsigned char second = static_cast<unsigned char>(text[rest + 4]);
      const unsigned row = second - unsigned{'0'};
      const char third = text[rest + 5];
      // The value ends in the bytes looked at and holds at least the two bytes at 3 and 4
      // (neither is "]").
      if ((head & 0xFFFFFFu) == (']' | unsigned(colour) << 8 | unsigned('[') << 16) &&
          closes != 0 && (closes & 8) == 0) {
        if (row <= 9 && first != '/' && (third == ']' || third == '/')) {
          // The common form: byte 5 ends the value or is "/".
          move = uint8_t(10 * row + ColumnCodes[first]);
          read = true;
        } else if ((first | 0x20) == 'p' && (second | 0x20) == 'a') {
          // "PA" in any letter case at the start: a pass, as the general reading finds it.
          move = PassSquare;
          read = true;
        }
        if (read) rest += static_cast<size_t>(std::countr_zero(closes));
      }
    }
#endif
    if (!read) {
      // The move tag, searched for when the rest does not start with it.
      size_t at = rest;
      if (size - rest < 3 || text[rest] != ']' || text[rest + 1] != colour ||
          text[rest + 2] != '[') {
        const char name[2] = {']', colour};
        const size_t found = FindTag(gameText.substr(rest), std::string_view(name, 2));
        if (found == std::string_view::npos) break;
        at = rest + found;
      }
      // The value runs to the next "]", or to the end of the text; that "]" starts the new rest.
      const size_t end = FindByte(gameText, at + 3, ']');
      if (end == at + 3) break;  // an empty move tag ends the moves
      const std::string_view value(text + at + 3, end - at - 3);
      move = ReadMoveText(value);
      if (move == UnreadableMove) {
        replay.Unreadable = true;
        replay.BadMove = value;
        return replay;
      }
      rest = end;
    }
    if (move != PassSquare) {
      if (game.MoveCount == MaxMoves) break;
      ReplayMove(board, mover, TSquare(move));
      replay.WhiteMoves |= uint64_t{mover == TSide::White} << game.MoveCount;
      game.Moves[game.MoveCount++] = TSquare(move);
      replay.AllSquares = replay.AllSquares && PlayingSquares[move];
    }
    mover = OtherSide(mover);
    if (rest == size) break;
  }
  replay.Complete = replay.AllSquares && ReplayCountMoves(board, mover) == 0 &&
                    ReplayCountMoves(board, OtherSide(mover)) == 0;
  if (replay.Complete) {
    game.BlackDiscs = static_cast<uint8_t>(ReplayCountBlack(board));
    if (!board.OnCells) {
      replay.FinalWhite = static_cast<uint8_t>(std::popcount(board.Discs[1]));
      replay.FinalEmpty = static_cast<uint8_t>(64 - std::popcount(board.Discs[0] | board.Discs[1]));
    } else {
      const TBoard cells = ReplayPosition(board);
      for (int square = FirstWalkCell; square <= LastWalkCell; ++square) {
        if (!IsPlayingSquare(unsigned(square))) continue;
        replay.FinalWhite = uint8_t(replay.FinalWhite + (cells[size_t(square)] == White));
        replay.FinalEmpty = uint8_t(replay.FinalEmpty + (cells[size_t(square)] == Empty));
      }
    }
  }
  return replay;
}

}  // namespace wthorize
