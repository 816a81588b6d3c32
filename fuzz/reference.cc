// The plain reading of the GGF rules that the fuzz targets compare the converter with.
#include "reference.h"

#include <algorithm>

#include "othello/board.h"

namespace ref {

using namespace wthorize;

bool IsSquare(unsigned code) {
  const unsigned row = code / 10, column = code % 10;
  return code < 100 && row >= 1 && row <= 8 && column >= 1 && column <= 8;
}

static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The lines of a file's bytes: cut at LF (not kept), a CR stays; nothing from the first byte 26
// on is read; a last line without LF counts when it holds a byte.
std::vector<std::string_view> Lines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      lines.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// Every game text of one line in the order the cutting gives them, empty ones left out (an
// empty text is never a standard game). The rest after each ";)" is a suffix of the line, so
// its first "(;" is the first one of the line at or after the rest's start.
std::vector<std::string_view> GameTexts(std::string_view line) {
  std::vector<size_t> opens, closes;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == '(' && line[i + 1] == ';') opens.push_back(i);
    if (line[i] == ';' && line[i + 1] == ')') closes.push_back(i);
  }
  std::vector<std::string_view> texts;
  size_t rest = 0;
  for (;;) {
    const auto close = std::lower_bound(closes.begin(), closes.end(), rest);
    if (close == closes.end()) break;  // no ";)" left: only empty texts follow
    const auto open = std::lower_bound(opens.begin(), opens.end(), rest);
    // 1-based positions within the rest, 0 for none.
    const long p2 = static_cast<long>(*close - rest) + 1;
    const long p1 = open == opens.end() ? 0 : static_cast<long>(*open - rest) + 1;
    const long first = p1 + 2;  // with no "(;" the text starts at position 2
    const long length = p2 - p1 - 2;
    if (length > 0)
      texts.push_back(
          line.substr(rest + static_cast<size_t>(first - 1), static_cast<size_t>(length)));
    rest = *close + 2;
  }
  return texts;
}

// The value of the first `name` directly followed by "[", to the next "]" or the text's end.
std::string_view Tag(std::string_view text, std::string_view name) {
  std::string pattern(name);
  pattern += '[';
  const size_t at = text.find(pattern);
  if (at == std::string_view::npos) return {};
  std::string_view value = text.substr(at + pattern.size());
  return value.substr(0, value.find(']'));
}

bool IsStandardOthello(std::string_view text) {
  std::string game(Tag(text, "GM"));
  for (char& c : game) c = Upper(c);
  return game == "OTHELLO" && Tag(text, "TY") == "8";
}

// Whether the leading integer of `size` (optional sign, then decimal digits) is exactly 8.
static bool SizeIsEight(std::string_view size) {
  size_t i = 0;
  bool negative = false;
  if (i < size.size() && (size[i] == '+' || size[i] == '-')) negative = size[i++] == '-';
  size_t end = i;
  while (end < size.size() && size[end] >= '0' && size[end] <= '9') ++end;
  std::string_view digits = size.substr(i, end - i);
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return !negative && digits == "8";
}

// The "BO" value. Characters that land on a frame cell, or past the board, are dropped.
bool ParseBoard(std::string_view text, TCell& side, TBoard& board) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos || !SizeIsEight(text.substr(0, space))) return false;
  side = text.back() == '*' ? Black : White;
  const long p = static_cast<long>(space) + 1;  // 1-based position of the first space
  const long length = static_cast<long>(text.size()) - p - 2;
  board.fill(Border);
  long cell = 11;
  for (long k = 0; k < length && k < 72; ++k) {
    const char c = text[static_cast<size_t>(p + k)];
    if (cell < 100 && IsSquare(static_cast<unsigned>(cell))) {
      if (c == '-') board[static_cast<size_t>(cell)] = Empty;
      if (c == '*') board[static_cast<size_t>(cell)] = Black;
      if (c == 'O') board[static_cast<size_t>(cell)] = White;
    }
    cell += c == ' ' ? 2 : 1;
  }
  return true;
}

// A move text: a square code, Pass, or `failed` set (the row is no digit).
uint8_t ParseMove(std::string_view text, bool& failed) {
  failed = false;
  std::string move(text.substr(0, text.find('/')));
  for (char& c : move) c = Upper(c);
  if (move.find("PA") != std::string::npos) return Pass;
  if (move.size() < 2 || move[1] < '0' || move[1] > '9') {
    failed = true;
    return 0;
  }
  const int column = static_cast<unsigned char>(move[0]) - 64;
  return static_cast<uint8_t>((10 * (move[1] - '0') + column) & 0xFF);
}

// The replay: move tags searched alternately from the side to move; a pass swaps the sides
// only; every other move is played (codes outside 11..88 change nothing) and stored. A 61st
// stored move ends the replay; a stored move that is no square keeps the game incomplete.
TReplay Replay(std::string_view text, const TBoard& start, TCell sideToMove) {
  TReplay r;
  TBoard board = start;
  TCell expected = sideToMove, mover = sideToMove, other = Opponent(sideToMove);
  bool allSquares = true;
  std::string_view rest = text;
  for (;;) {
    const std::string_view tag = expected == Black ? "]B[" : "]W[";
    const size_t p = rest.find(tag);
    if (p == std::string_view::npos) break;
    std::string_view value = rest.substr(p + 3);
    value = value.substr(0, value.find(']'));
    if (value.empty()) break;
    expected = expected == Black ? White : Black;
    rest = rest.substr(p + 3 + value.size());
    const uint8_t move = ParseMove(value, r.Failed);
    if (r.Failed) {
      r.BadMove = value;
      return r;
    }
    if (move != Pass) {
      if (r.MoveCount == MaxStored) break;
      PlayMove(board, mover, other, TSquare{move});
      r.Moves[static_cast<size_t>(r.MoveCount++)] = move;
      allSquares = allSquares && IsSquare(move);
    }
    std::swap(mover, other);
    if (rest.empty()) break;
  }
  r.Complete = allSquares && CountMoves(board, mover) == 0 && CountMoves(board, other) == 0;
  if (r.Complete) r.BlackDiscs = static_cast<uint8_t>(CountBlack(board));
  r.Final = board;
  return r;
}

// The turn of a move list that brings its first move to f5, by rows and columns of the 8x8
// board: 0 none, 1 (r, c) -> (9 - c, 9 - r), 2 (r, c) -> (c, r), 3 (r, c) -> (9 - r, 9 - c).
// Returns false (moves unchanged) when no turn does it.
bool Normalize(int count, std::array<uint8_t, MaxStored>& moves) {
  const uint8_t first = count > 0 ? moves[0] : 0;
  int symmetry = -1;
  switch (first) {
    case 56:
      symmetry = 0;
      break;  // f5
    case 34:
      symmetry = 1;
      break;  // d3
    case 65:
      symmetry = 2;
      break;  // e6
    case 43:
      symmetry = 3;
      break;  // c4
  }
  if (symmetry < 0) return false;
  for (int i = 0; i < count; ++i) {
    const int row = moves[static_cast<size_t>(i)] / 10, column = moves[static_cast<size_t>(i)] % 10;
    int r = row, c = column;
    if (symmetry == 1) r = 9 - column, c = 9 - row;
    if (symmetry == 2) r = column, c = row;
    if (symmetry == 3) r = 9 - row, c = 9 - column;
    moves[static_cast<size_t>(i)] = static_cast<uint8_t>(10 * r + c);
  }
  return true;
}

static std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = Upper(c);
  return folded;
}

int TConversionModel::Register(std::string_view name) {
  const auto [at, added] = Index.try_emplace(Folded(name), static_cast<int>(Names.size()));
  if (added) Names.emplace_back(name);
  return at->second;
}

void TConversionModel::Run(std::string_view bytes) {
  for (int pass = 0; pass < 2; ++pass) {
    const bool analyse = pass == 0;
    int total = 0;
    for (std::string_view line : Lines(bytes)) {
      for (std::string_view text : GameTexts(line)) {
        if (!IsStandardOthello(text)) continue;
        const std::string_view black = Tag(text, "PB"), white = Tag(text, "PW");
        TBoard start = StandardStart;
        TCell side = Black;
        ParseBoard(Tag(text, "BO"), side, start);
        TReplay r = Replay(text, start, side);
        if (r.Failed) {
          Failed = true;
          return;
        }
        total += r.Complete;
        if (analyse || !r.Complete) {
          Register(black);
          Register(white);
          continue;
        }
        if (!Normalize(r.MoveCount, r.Moves))
          Console += "ERROR: I could not konvert moves to E5!\r\n";
        TGameRecord record;
        record.Black = Register(black);
        record.White = Register(white);
        record.BlackDiscs = r.BlackDiscs;
        record.MoveCount = r.MoveCount;
        record.Moves = r.Moves;
        Records.push_back(record);
      }
    }
    (analyse ? Analysed : Exported) = total;
  }
}

std::string TConversionModel::Database(int limit) const {
  std::string db = {'\x14', '\x02', '\x01', '\x01', 0, 0, 0, 0, 0, 0, '\xd2', '\x07', 8, 0, 1, 0};
  const uint32_t count = static_cast<uint32_t>(Analysed);
  for (int k = 0; k < 4; ++k) db[4 + static_cast<size_t>(k)] = static_cast<char>(count >> (8 * k));
  for (const TGameRecord& record : Records) {
    std::string bytes(68, '\0');
    const int black = record.Black < limit ? record.Black : 0;
    const int white = record.White < limit ? record.White : 0;
    bytes[2] = static_cast<char>(black), bytes[3] = static_cast<char>(black >> 8);
    bytes[4] = static_cast<char>(white), bytes[5] = static_cast<char>(white >> 8);
    bytes[6] = bytes[7] = static_cast<char>(record.BlackDiscs);
    for (int i = 0; i < record.MoveCount; ++i)
      bytes[8 + static_cast<size_t>(i)] = static_cast<char>(record.Moves[static_cast<size_t>(i)]);
    db += bytes;
  }
  return db;
}

std::string TConversionModel::PlayerFile(int limit) const {
  const int count = std::min(static_cast<int>(Names.size()), limit);
  std::string file = {'\x14', '\x02', '\x0c', '\x14', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file[8] = static_cast<char>(count), file[9] = static_cast<char>(count >> 8);
  for (int k = 0; k < count; ++k) {
    std::string record(20, '\0');
    const std::string& name = Names[static_cast<size_t>(k)];
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 19), record.begin());
    file += record;
  }
  return file;
}

std::string TConversionModel::Report(std::string_view name, int limit) const {
  std::string report = "Analysing GGS databases (8x8 standard)\r\n";
  if (Failed) return report;
  const std::string file(name);
  report += "     GGS Database (" + file + "): " + std::to_string(Analysed) + " games\r\n";
  report +=
      "Exporting #" + std::to_string(Analysed) + " GGS games (8x8 standard) to WTHOR database\r\n";
  report += Console;
  report += "     Exported GGS Database (" + file + "): " + std::to_string(Exported) + " games\r\n";
  report += std::to_string(Exported) + " of games have been exported\r\n";
  const int beyond = static_cast<int>(Names.size()) - limit;
  if (beyond > 0)
    report += "WARNING: " + std::to_string(beyond) +
              " player names did not fit into GGS.JOU (at most " + std::to_string(limit) +
              " names); their games name player 0 instead!\r\n";
  return report;
}

}  // namespace ref
