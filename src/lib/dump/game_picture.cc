/*
 * Pictures a game in two stages: the move bytes are first turned into a checked structure, which
 * is then rendered as text or as SVG. TranscriptOf only places move numbers on squares, while
 * PositionAfter replays the moves on a board and works out which side played each one and which is
 * next. Both stop through FailDump at the first bad move they read, so the renderers do no
 * checking of their own. An SVG picture grows in a single string that StartSvg opens, Disc and
 * Caption extend and EndSvg closes, in that order.
 */
#include "dump/game_picture.h"

#include "dump/dump_failure.h"
#include "io/shown.h"
#include "othello/board.h"

namespace wthor_dump {

namespace {

using wthorize::TBoard;
using wthorize::TCell;

// Square index (row by row from a1, from 0) of a move code, which must be a square.
size_t IndexOf(const TBoardGeometry& board, unsigned code) {
  // A code is row * CodeBase + column, both counted from 1, hence the two subtractions. With
  // CodeBase 10 and Size 8, code 34 gives (3 - 1) * 8 + 4 - 1 = 19, the square d3. Other codes
  // could give a wrong or wrapped index, so TranscriptOf tests IsSquare before it passes a move.
  return (code / board.CodeBase - 1) * board.Size + code % board.CodeBase - 1;
}

std::string ColumnLetter(unsigned column) {
  return std::string(1, static_cast<char>('a' + column));
}

// A cell that is neither black nor white becomes None, so empty squares need no case of their own.
TMark MarkOf(TCell cell) {
  return cell == wthorize::Black   ? TMark::Black
         : cell == wthorize::White ? TMark::White
                                   : TMark::None;
}

// PositionAfter relies on this both to pass for a side without a move and to recognise that
// neither side can go on.
bool CanMove(const TBoard& board, TCell side) { return wthorize::CountMoves(board, side) > 0; }

// The comparison guards the unsigned subtraction, which would wrap to a huge count for text longer
// than the width. Such text is returned whole, not cut.
std::string Padded(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The characters that XML text and attributes cannot hold as they are; control bytes (which
// XML 1.0 forbids) shown as \ooo, as everywhere else in these programs.
std::string XmlText(std::string_view text) {
  std::string out;
  // Shown runs before the XML escaping, so whatever it writes is escaped too. Each character is
  // looked at once, which keeps the ampersand of an entity just added from being escaped again.
  for (const char c : wthorize::Shown(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The pixel layout of a picture: squares of Cell pixels after a margin for the coordinates, and
// caption lines below the board.
constexpr int Cell = 40;
constexpr int Margin = 24;
constexpr int CaptionLine = 22;

// An SVG document under construction. Text lacks its closing tag until EndSvg, and Size is what
// splits a square index into column and row.
struct TSvg {
  std::string Text;
  unsigned Size = 8;

  // Serves for x and y alike because the margin is the same on the left and at the top. Index 0
  // gives 24 + 0 + 20 = 44, index 7 gives 24 + 280 + 20 = 324.
  int Centre(unsigned index) const { return Margin + Cell * static_cast<int>(index) + Cell / 2; }
};

// Draws what lies beneath the discs: background, board, grid and coordinates. SVG paints later
// elements over earlier ones, so discs and move numbers must be appended afterwards. The height is
// fixed here, so `captions` must match the number of Caption calls that follow.
TSvg StartSvg(unsigned size, size_t captions, const std::string& title) {
  TSvg svg{"", size};
  const int side = Margin + Cell * static_cast<int>(size) + 8;
  // For size 8 the side is 24 + 320 + 8 = 352; two captions make the height 352 + 44 + 4 = 400,
  // three make it 422.
  const int width = side, height = side + CaptionLine * static_cast<int>(captions) + 4;
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string& out = svg.Text;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"sans-serif\">\n";
  out += "<title>" + XmlText(title) + "</title>\n";
  out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
  const std::string boardSide = std::to_string(Cell * static_cast<int>(size));
  const std::string origin = std::to_string(Margin);
  out += "<rect class=\"board\" x=\"" + origin + "\" y=\"" + origin + "\" width=\"" + boardSide +
         "\" height=\"" + boardSide + "\" fill=\"#2e8b57\" stroke=\"#000000\"/>\n";
  const int end = Margin + Cell * static_cast<int>(size);
  // Inner lines only, seven each way on an 8x8 board: the stroke of the board rectangle already
  // forms the edge.
  for (unsigned k = 1; k < size; ++k) {
    const std::string at = std::to_string(Margin + Cell * static_cast<int>(k));
    out += "<line x1=\"" + at + "\" y1=\"" + origin + "\" x2=\"" + at + "\" y2=\"" +
           std::to_string(end) + "\" stroke=\"#000000\"/>\n";
    out += "<line x1=\"" + origin + "\" y1=\"" + at + "\" x2=\"" + std::to_string(end) +
           "\" y2=\"" + at + "\" stroke=\"#000000\"/>\n";
  }
  for (unsigned k = 0; k < size; ++k) {
    const std::string centre = std::to_string(svg.Centre(k));
    out += "<text class=\"coordinate\" x=\"" + centre + "\" y=\"16\" text-anchor=\"middle\" " +
           "font-size=\"14\">" + ColumnLetter(k) + "</text>\n";
    out += "<text class=\"coordinate\" x=\"12\" y=\"" + centre + "\" text-anchor=\"middle\" " +
           "dominant-baseline=\"central\" font-size=\"14\">" + std::to_string(k + 1) + "</text>\n";
  }
  return svg;
}

void Disc(TSvg& svg, size_t index, TMark mark) {
  // Lets callers pass every square without testing for empty ones first.
  if (mark == TMark::None) return;
  const bool black = mark == TMark::Black;
  // The remainder is the column and gives x, the quotient is the row and gives y: index 19 at size
  // 8 is column 3, row 2, centred at (164, 124).
  svg.Text += std::string("<circle class=\"disc ") + (black ? "black" : "white") + "\" cx=\"" +
              std::to_string(svg.Centre(static_cast<unsigned>(index % svg.Size))) + "\" cy=\"" +
              std::to_string(svg.Centre(static_cast<unsigned>(index / svg.Size))) +
              "\" r=\"16\" fill=\"" + (black ? "#000000" : "#ffffff") + "\" stroke=\"#000000\"/>\n";
}

void Caption(TSvg& svg, size_t line, const std::string& text) {
  const int y =
      Margin + Cell * static_cast<int>(svg.Size) + CaptionLine * static_cast<int>(line + 1);
  svg.Text += "<text class=\"caption\" x=\"" + std::to_string(Margin) + "\" y=\"" +
              std::to_string(y) + "\" font-size=\"14\">" + XmlText(text) + "</text>\n";
}

// The summary in two parts, which a picture puts on lines of their own to stay within its width.
std::string PlayersPart(const TGameSummary& summary) {
  return summary.Black + " (black) - " + summary.White + " (white)";
}

std::string GamePart(const TGameSummary& summary) {
  return summary.Tournament + ", " + std::to_string(summary.Year) + ": score " +
         std::to_string(summary.Score) + ", theoretical " + std::to_string(summary.Theoretical);
}

std::string EndSvg(TSvg& svg) { return svg.Text + "</svg>\n"; }

std::string ColumnLine(unsigned size, size_t width) {
  // These two spaces stand above the row numbers, which are padded to two characters. `width` must
  // equal what the caller uses per square, 3 in a transcript and 2 in a position, or the letters
  // drift off their columns.
  std::string line = "  ";
  for (unsigned column = 0; column < size; ++column) line += Padded(ColumnLetter(column), width);
  return line + "\n";
}

}  // namespace

std::string SummaryLine(const TGameSummary& summary) {
  return PlayersPart(summary) + ", " + GamePart(summary);
}

TTranscript TranscriptOf(const TBoardGeometry& board, std::string_view moves) {
  const unsigned size = board.Size;
  TTranscript transcript = {size, std::vector<unsigned>(size * size, 0),
                            std::vector<TMark>(size * size)};
  const unsigned low = size / 2, high = low + 1;  // the centre rows and columns, from 1
  // For size 8, low is 4 and high is 5: White gets d4 and e5, Black e4 and d5.
  transcript.StartDisc[IndexOf(board, board.CodeBase * low + low)] = TMark::White;
  transcript.StartDisc[IndexOf(board, board.CodeBase * low + high)] = TMark::Black;
  transcript.StartDisc[IndexOf(board, board.CodeBase * high + low)] = TMark::Black;
  transcript.StartDisc[IndexOf(board, board.CodeBase * high + high)] = TMark::White;
  // The length is tested first, so a game that fills all its bytes without a zero is not read past
  // its end.
  for (size_t k = 0; k < moves.size() && moves[k] != '\0'; ++k) {
    const auto code = static_cast<uint8_t>(moves[k]);
    const std::string move = "move " + std::to_string(k + 1) + " (" + SquareName(board, code) + ")";
    if (!IsSquare(board, code)) FailDump("", move + " is no square");
    const size_t index = IndexOf(board, code);
    // Starting discs count as taken because discs never leave the board. Zero means free, which is
    // why moves are numbered from 1. Whether a move turns any disc is not tested here, so a
    // transcript can be drawn for a game that PositionAfter refuses.
    if (transcript.MoveNumber[index] != 0 || transcript.StartDisc[index] != TMark::None)
      FailDump("", move + " falls on a square already taken");
    transcript.MoveNumber[index] = static_cast<unsigned>(k + 1);
  }
  return transcript;
}

TPosition PositionAfter(std::string_view moves, size_t count) {
  // Without a zero byte, find returns npos, the largest size_t, and the minimum falls back to the
  // full length.
  const size_t played = std::min(moves.find('\0'), moves.size());
  // Tested before the replay, so the loop can index `moves` freely and does not meet the
  // terminating zero.
  if (count > played)
    FailDump("", "move " + std::to_string(count) + " asked for, but the game has " +
                     std::to_string(played) + " moves");
  TBoard board = wthorize::StandardStart;
  TCell mover = wthorize::Black;
  TPosition position;
  for (size_t k = 0; k < count; ++k) {
    const auto code = static_cast<uint8_t>(moves[k]);
    const std::string move =
        "move " + std::to_string(k + 1) + " (" + SquareName(Board8x8, code) + ")";
    if (!IsSquare(Board8x8, code)) FailDump("", move + " is no square");
    // A pass is not in the record, so it is inferred: the turn goes to the other side when the
    // expected one has no move. If neither has one, the move fails in the comparison below.
    if (!CanMove(board, mover)) mover = wthorize::Opponent(mover);
    const TBoard before = board;
    // On an occupied square PlayMove is skipped; the board then stays equal to its copy and the
    // move is refused like any other that changes nothing.
    if (board[code] == wthorize::Empty)
      wthorize::PlayMove(board, mover, wthorize::Opponent(mover), wthorize::TSquare{code});
    if (board == before)
      FailDump("", move + " cannot be played by " + (mover == wthorize::Black ? "Black" : "White"));
    mover = wthorize::Opponent(mover);
    position.LastMove = SquareName(Board8x8, code);
  }
  position.Moves = count;
  // The same pass rule after the last move, so Next names the side that will really play. If that
  // side cannot move either, the result is Nobody.
  if (!CanMove(board, mover)) mover = wthorize::Opponent(mover);
  position.Next = !CanMove(board, mover)     ? TToMove::Nobody
                  : mover == wthorize::Black ? TToMove::Black
                                             : TToMove::White;
  // The replay board is indexed by move code, 10 * row + column from 1, while Squares counts from
  // 0: cell 34 goes to index 19.
  for (unsigned row = 1; row <= 8; ++row)
    for (unsigned column = 1; column <= 8; ++column)
      position.Squares[(row - 1) * 8 + column - 1] = MarkOf(board[10 * row + column]);
  return position;
}

std::string PositionLine(const TPosition& position) {
  const std::string when = position.Moves == 0 ? "the start"
                                               : "after move " + std::to_string(position.Moves) +
                                                     " (" + position.LastMove + ")";
  const char* next = position.Next == TToMove::Black   ? "Black to move"
                     : position.Next == TToMove::White ? "White to move"
                                                       : "neither side can move";
  return when + ": " + next;
}

std::string TranscriptText(const TGameSummary& summary, const TTranscript& transcript) {
  const unsigned size = transcript.Size;
  std::string text = SummaryLine(summary) + "\n" + ColumnLine(size, 3);
  for (unsigned row = 0; row < size; ++row) {
    text += Padded(std::to_string(row + 1), 2);
    for (unsigned column = 0; column < size; ++column) {
      const size_t index = row * size + column;
      const TMark disc = transcript.StartDisc[index];
      const unsigned number = transcript.MoveNumber[index];
      // A square has a disc or a number, not both, as TranscriptOf refuses moves onto starting
      // discs. Numbers reach at most 96 on a 10x10 board, so width 3 always leaves a gap between
      // columns.
      text += Padded(disc == TMark::Black   ? "X"
                     : disc == TMark::White ? "O"
                     : number > 0           ? std::to_string(number)
                                            : "-",
                     3);
    }
    text += "\n";
  }
  return text;
}

std::string PositionText(const TGameSummary& summary, const TPosition& position) {
  std::string text = SummaryLine(summary) + "\n" + PositionLine(position) + "\n";
  const std::string columns = ColumnLine(8, 2);
  text += columns;
  unsigned black = 0, white = 0;
  for (unsigned row = 0; row < 8; ++row) {
    text += Padded(std::to_string(row + 1), 2);
    for (unsigned column = 0; column < 8; ++column) {
      const TMark mark = position.Squares[row * 8 + column];
      // Each comparison adds 1 or 0, which yields the disc totals for the last line without a
      // second pass.
      black += mark == TMark::Black;
      white += mark == TMark::White;
      text += mark == TMark::Black ? " X" : mark == TMark::White ? " O" : " -";
    }
    text += " " + std::to_string(row + 1) + "\n";
  }
  return text + columns + "X " + std::to_string(black) + ", O " + std::to_string(white) + "\n";
}

std::string TranscriptSvg(const TGameSummary& summary, const TTranscript& transcript) {
  const std::string title = SummaryLine(summary);
  TSvg svg = StartSvg(transcript.Size, 2, title);
  for (size_t index = 0; index < transcript.MoveNumber.size(); ++index) {
    Disc(svg, index, transcript.StartDisc[index]);
    const unsigned number = transcript.MoveNumber[index];
    // Zero marks a square without a move; the starting discs have it too, so no number is written
    // over a disc.
    if (number == 0) continue;
    svg.Text += "<text class=\"move\" x=\"" +
                std::to_string(svg.Centre(static_cast<unsigned>(index % svg.Size))) + "\" y=\"" +
                std::to_string(svg.Centre(static_cast<unsigned>(index / svg.Size))) +
                "\" text-anchor=\"middle\" dominant-baseline=\"central\" font-size=\"16\" " +
                "fill=\"#ffffff\">" + std::to_string(number) + "</text>\n";
  }
  Caption(svg, 0, PlayersPart(summary));
  Caption(svg, 1, GamePart(summary));
  return EndSvg(svg);
}

std::string PositionSvg(const TGameSummary& summary, const TPosition& position) {
  const std::string title = SummaryLine(summary);
  // Three captions are reserved, one more than for a transcript, because the position line gets
  // its own.
  TSvg svg = StartSvg(8, 3, title + "; " + PositionLine(position));
  for (size_t index = 0; index < position.Squares.size(); ++index)
    Disc(svg, index, position.Squares[index]);
  Caption(svg, 0, PlayersPart(summary));
  Caption(svg, 1, GamePart(summary));
  Caption(svg, 2, PositionLine(position));
  return EndSvg(svg);
}

}  // namespace wthor_dump
