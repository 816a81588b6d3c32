// Scanning GGF input: lines, game texts, and every standard 8x8 Othello game read and handed to
// the sink in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ggf/game_reading.h"
#include "io/input_stream.h"

namespace wthorize {

// The place that failures to open, read or close a GGF input are reported under.
inline constexpr std::string_view ScanWhere = "ScanGgfFile";

// Lines longer than this are not gathered but cut piece by piece (ggf/long_line.h).
inline constexpr size_t LongLineBytes = size_t{1} << 20;

// Reads `input` to its end (or to its first byte 26) and hands every standard 8x8 Othello game
// to `sink`; returns the number of complete ones. A line that spans blocks and grows beyond
// `longLine` bytes is cut as it is read, so that memory stays flat whatever the lines (tests make
// `longLine` tiny). Does not open or close the input. Throws RunFailure when the input cannot be
// read, and passes on what the sink throws (a line cut piece by piece has handed on the games it
// closed before a read that fails).
int32_t ScanGgfInput(TInputStream& input, const TGameSink& sink,
                     size_t longLine = LongLineBytes);

// The game texts of line number `line` (from 1); returns the number of complete games.
int32_t ScanGgfLine(std::string_view text, const TGameSink& sink, uint64_t line = 0);

// Reads one non-empty game text into `read`: the standard game read with ReadGame, any other
// with its kind only. Does not throw.
void ReadGameText(std::string_view game, uint64_t line, TGameRead& read);

// Reads the next non-empty game text of the line whose rest `cutter` holds into `read`: the
// standard game read with ReadGame, any other with its kind only. Returns false, and leaves the
// rest empty, once the line holds no further game. The cutter is all the state there is, so a
// line can be read partly in one place and finished in another. Does not throw.
bool NextGameRead(TGameCutter& cutter, uint64_t line, TGameRead& read);

}  // namespace wthorize
