/*
 * Counts the complete games in GGF input. A file, read block by block, and a text in memory both
 * go through a TLineReader, which hands lines to a callback; ScanGgfLine cuts each line into game
 * texts and passes the standard ones on. FinishLines has to follow the last block.
 */
#include "ggf/scan.h"

#include <memory>

#include "ggf/game_reading.h"
#include "ggf/game_text.h"
#include "ggf/line_reader.h"
#include "io/files.h"

namespace {
constexpr size_t BlockSize = 1 << 20;
constexpr std::string_view Where = "ScanGgfFile";
}  // namespace

int32_t ScanGgfLine(TConversion& conversion, std::string_view line, bool analyse) {
  int32_t count = 0;
  TGameCutter cutter(line);
  bool noMoreGames = false;
  // Once the rest holds no ";)", every further text would be empty: the line is done.
  while (!cutter.Rest.empty()) {
    const std::string_view game = NextGame(cutter, &noMoreGames);
    if (noMoreGames) break;
    // The order of the test keeps non-standard games away from ProcessGame; a game it answers with
    // false is not counted, and the line goes on.
    if (IsStandardOthello(game) && ProcessGame(conversion, game, analyse)) ++count;
  }
  return count;
}

int32_t ScanGgfText(TConversion& conversion, std::string_view bytes, bool analyse) {
  int32_t count = 0;
  auto onLine = [&](std::string_view line) { count += ScanGgfLine(conversion, line, analyse); };
  TLineReader reader;
  FeedLines(reader, bytes, onLine);
  FinishLines(reader, onLine);
  return count;
}

int32_t ScanGgfFile(TConversion& conversion, std::string_view fileName, bool analyse) {
  TInputFile file = OpenInputFile(fileName, Where);
  int32_t count = 0;
  try {
    auto onLine = [&](std::string_view line) { count += ScanGgfLine(conversion, line, analyse); };
    std::unique_ptr<char[]> block(new char[BlockSize]);
    TLineReader reader;
    for (;;) {
      const size_t n = ReadBlock(file, block.get(), BlockSize, Where);
      // A false from FeedLines ends the reading before the end of the file; FinishLines runs
      // either way.
      if (n == 0 || !FeedLines(reader, std::string_view(block.get(), n), onLine)) break;
    }
    FinishLines(reader, onLine);
  } catch (...) {
    AbandonInputFile(file);
    throw;
  }
  CloseInputFile(file, Where);
  return count;
}
