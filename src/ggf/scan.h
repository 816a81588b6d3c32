// Scanning one GGF file: lines, game texts, the standard games handed to game reading.
#pragma once

#include <cstdint>
#include <string_view>

#include "ggf/conversion.h"

// Reads the file `fileName` (relative to the working directory) and hands every standard 8x8
// Othello game to ProcessGame; returns the number of complete ones. `analyse` is true in the
// analysis pass, false in the export pass. Throws RunFailure when the file cannot be opened,
// read or closed, and passes on the failures of game reading.
int32_t ScanGgfFile(TConversion& conversion, std::string_view fileName, bool analyse);

// The same over the bytes of a whole file held in memory (fuzzing, tests).
int32_t ScanGgfText(TConversion& conversion, std::string_view bytes, bool analyse);

// The game texts of one line; returns the number of complete games among them.
int32_t ScanGgfLine(TConversion& conversion, std::string_view line, bool analyse);
