/*
 * Turns the square codes of a game record into a1 notation, with the geometry handed to each call
 * so that the same code serves both boards. A byte that is no square is reported but still listed,
 * so entry i of a move list is the byte i of the record.
 */
#include "dump/moves.h"

namespace wthor_dump {

const TBoardGeometry* BoardOfSize(uint8_t boardSize) {
  if (boardSize == 0 || boardSize == 8) return &Board8x8;
  if (boardSize == 10) return &Board10x10;
  return nullptr;
}

bool IsSquare(const TBoardGeometry& board, unsigned code) {
  // The column test matters: on 8x8 the code 19 gives row 1, column 9 and is refused.
  const unsigned row = code / board.CodeBase, column = code % board.CodeBase;
  return row >= 1 && row <= board.Size && column >= 1 && column <= board.Size;
}

std::string SquareName(const TBoardGeometry& board, uint8_t code) {
  if (!IsSquare(board, code)) {
    // Built piece by piece: "[" + std::to_string(code) trips a false -Wrestrict of g++ 12.
    std::string text(1, '[');
    text += std::to_string(code);
    text += ']';
    return text;
  }
  // For 56 on 8x8: 56 % 10 = 6 gives 'f', 56 / 10 = 5 gives the digit.
  std::string name(1, static_cast<char>('a' + code % board.CodeBase - 1));
  name += std::to_string(code / board.CodeBase);
  return name;
}

std::vector<std::string> MoveList(const TBoardGeometry& board, std::string_view moveBytes,
                                  size_t gameNumber, TFindings& findings) {
  const std::string game = "game " + std::to_string(gameNumber) + ": ";
  std::vector<std::string> moves;
  size_t move = 0;
  for (; move < moveBytes.size() && moveBytes[move] != '\0'; ++move) {
    const uint8_t code = static_cast<uint8_t>(moveBytes[move]);
    if (!IsSquare(board, code))
      Note(findings, game + "move " + std::to_string(move + 1) + " is the byte " +
                         std::to_string(code) + ", which is no square");
    moves.push_back(SquareName(board, code));
  }
  // Without a zero byte `move` equals the size and the loop does not run. Only the first stray
  // byte is reported.
  for (size_t later = move + 1; later < moveBytes.size(); ++later) {
    if (moveBytes[later] == '\0') continue;
    Note(findings, game + "move byte " + std::to_string(later + 1) + " is " +
                       std::to_string(static_cast<uint8_t>(moveBytes[later])) +
                       ", after the zero byte at " + std::to_string(move + 1) +
                       " that ends the moves");
    break;
  }
  return moves;
}

}  // namespace wthor_dump
