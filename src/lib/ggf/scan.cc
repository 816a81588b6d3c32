#include "ggf/scan.h"

#include "ggf/game_text.h"
#include "ggf/line_reader.h"
#include "ggf/long_line.h"

namespace wthorize {

void ReadGameText(std::string_view game, uint64_t line, TGameRead& read) {
  const TGameKind kind = ClassifyGame(game);
  if (kind == TGameKind::Standard) {
    read = ReadGame(game, line);
  } else {
    read = TGameRead();
    read.Kind = kind;
    read.Line = line;
  }
}

// Flattened: ReplayMove has a second caller (the solver's scores), so link-time optimisation no
// longer inlines it as a function called once, and the program's inlining budget runs out before
// the small string_view calls of the reading; everything the game loop calls is put in place
// here instead (3-4% a move by the replay guard, about 600 instructions a game). The rare moves
// stay out of line: PlayOnCells is noinline.
[[gnu::flatten]] bool NextGameRead(TGameCutter& cutter, uint64_t line, TGameRead& read) {
  bool noMoreGames = false;
  while (!cutter.Rest.empty()) {
    const std::string_view game = NextGame(cutter, &noMoreGames);
    // Once the rest holds no ";)", every further text would be empty: the line is done.
    if (noMoreGames) break;
    if (game.empty()) continue;
    ReadGameText(game, line, read);  // put in place by the flattening
    return true;
  }
  cutter.Rest = {};
  return false;
}

int32_t ScanGgfLine(std::string_view text, const TGameSink& sink, uint64_t line) {
  int32_t count = 0;
  TGameCutter cutter(text);
  TGameRead read;
  while (NextGameRead(cutter, line, read)) {
    sink(read);
    if (read.Replay.Complete) ++count;
  }
  return count;
}

int32_t ScanGgfInput(TInputStream& input, const TGameSink& sink, size_t longLine) {
  int32_t count = 0;
  uint64_t line = 0;
  auto onLine = [&](std::string_view text) { count += ScanGgfLine(text, sink, ++line); };
  // A line too long to gather: its texts as the long-line cutter finds them.
  TLongLineCutter cutter;
  bool lineStarted = false;
  TGameRead read;
  auto onText = [&](std::string_view text, bool shortened) {
    ReadGameText(text, line, read);
    read.TextShortened = shortened;
    sink(read);
    if (read.Replay.Complete) ++count;
  };
  auto onPiece = [&](std::string_view piece) {
    if (!lineStarted) ++line, lineStarted = true;
    FeedLongLine(cutter, piece, onText);
  };
  auto onLineEnd = [&] {
    if (!lineStarted) ++line;
    lineStarted = false;
    EndLongLine(cutter, onText);
  };
  TLineReader reader;
  for (;;) {
    const std::string_view block = ReadNextBlock(input, ScanWhere);
    if (block.empty() || !FeedLinesOrPieces(reader, block, longLine, onLine, onPiece, onLineEnd))
      break;
  }
  FinishLinesOrPieces(reader, onLine, onLineEnd);
  return count;
}

}  // namespace wthorize
