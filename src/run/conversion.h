// The conversion run: a list of GGF inputs into the WTHOR game database and player file, with
// the progress report on standard output.
//
// The sequence is fixed: the player table with "???", the database created, "Analysing ...",
// the analysis pass (count complete games, register names), the header, the export pass (write
// one record per complete game), the closing line, the player file, and the warning when names
// did not fit. The first failure ends it by throwing RunFailure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ggf/game_reading.h"
#include "io/files.h"
#include "wthor/player_table.h"

namespace wthorize {

// One input: a file to open by its name, or bytes in memory reported under that name.
struct TInput {
  std::string Name;
  std::optional<std::string_view> Text;  // set: read these bytes instead of the file
  std::vector<size_t> Cuts;              // in memory: the sizes of the blocks they are read in
};

// Where the two outputs go: "GGS_2002.wtb" and "GGS.JOU" in the working directory, or, where a
// string is given, into it.
struct TOutputs {
  std::string* Database = nullptr;
  std::string* Players = nullptr;
};

struct TRunOptions {
  int32_t PlayerLimit = PlayerNumberLimit;  // names the player file can hold (lowered by tests)
  std::function<void()> BetweenPasses;      // called after the header is written (tests)
  unsigned Jobs = 1;  // threads at work on the input (ggf/parallel_scan.h); 1: none started
};

// What the run holds for its whole length, and what each game's effects change.
struct TConversionState {
  PlayerTable Players;   // "???" first, then every name met
  TOutputFile Database;  // "GGS_2002.wtb", open from the start of the run to its end
};

// The effects of one game, in input order: in the analysis pass, and for an incomplete game, its
// names are registered; a complete game of the export pass is written (with the error line first
// when its moves could not be turned to f5). A game whose move text cannot be read throws the
// failed number conversion.
void CommitGame(TConversionState& state, TPass pass, const TGameRead& game);

// Runs the whole sequence over `inputs`, each read in both passes.
void RunConversion(const std::vector<TInput>& inputs, const TOutputs& outputs = {},
                   const TRunOptions& options = {});

}  // namespace wthorize
