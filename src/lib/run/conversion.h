// The conversion run: a list of GGF inputs into the WTHOR game database and player file, with
// the progress report on standard output.
//
// The sequence is fixed: the player table with "???", the database created with its header,
// "Analysing ...", one read of every input in which each game has its effects (its names
// registered, a complete game's record written) and each input's line is printed, the header's
// count, the export section of the report printed from what the read found ("Exporting #N", each
// input's E5 lines and its line, the closing line), the player file, and the warning when names
// did not fit. The report is the one that two passes over unchanging inputs print. The first
// failure ends it by throwing RunFailure; with KeepGoing, a failure to open, read or decode an
// input is passed over instead (the games read before it keep their effects) and the run goes
// on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ggf/game_reading.h"
#include "ggf/parallel_scan.h"
#include "io/byte_sink.h"
#include "io/decompress.h"
#include "io/failure.h"
#include "io/files.h"
#include "run/progress.h"
#include "run/stats.h"
#include "run/theoretical.h"
#include "run/unique_games.h"
#include "wthor/player_table.h"

namespace wthorize {

// One input: a file to open by its name, or bytes in memory reported under that name.
struct TInput {
  std::string Name;
  std::optional<std::string_view> Text;  // set: read these bytes instead of the file
  std::vector<size_t> Cuts;              // in memory: the sizes of the blocks they are read in
  TCompression Compression = TCompression::None;  // a file decoded as it is read
};

// The inputs of a run: listed once, after the "Analysing" line, and each read once.
using TInputLister = std::function<std::vector<TInput>()>;

// Where the outputs go: "GGS_2002.wtb" and "GGS.JOU" in the working directory, written under
// temporary names and renamed into place only when the whole run succeeded; or, where a sink is
// given (a test's or a fuzz target's TMemorySink, io/memory_sink.h), into it, flushed when the
// run returns, and never committed.
struct TOutputs {
  TByteSink* Database = nullptr;  // not with TRunOptions::ByYear
  TByteSink* Players = nullptr;
  TByteSink* Tournament = nullptr;  // with TRunOptions::Tournament
};

// The two sections of the report: the analysis lines of the inputs, then the export lines.
enum class TSection : uint8_t { Analysis, Export };

// What tests and fuzz targets change or look at in a run, apart from the options a user has:
// a run that leaves them as they are runs as the program does.
struct TRunHooks {
  int32_t PlayerLimit = PlayerNumberLimit;  // names the player file can hold (lowered by tests)
  size_t BatchBytes = ParallelBatchBytes;   // the parallel scan's batch size (made tiny by fuzzing)
  // Called after the "Exporting #" line, before the export lines.
  std::function<void()> AfterAnalysisLines;
  // Called after each section's closing line ("Exporting #", the exported total) with its total
  // and the player table as it then stands (fuzzing: what the outputs alone do not show).
  std::function<void(TSection, int32_t total, const PlayerTable&)> AfterPass;
};

struct TRunOptions {
  unsigned Jobs = 1;  // threads at work on the input (ggf/parallel_scan.h); 1: none started
  // A game whose move text cannot be read, and an input that cannot be opened, read or decoded,
  // are passed over, with a line on standard error, instead of ending the run.
  bool KeepGoing = false;
  TStatsFormat Stats = TStatsFormat::None;  // what was met, on standard error at the end
  bool Progress = false;                    // the progress line on standard error
  // A complete game whose text is byte for byte that of one written before is passed over.
  bool Unique = false;
  // The year of the games in the database's header, and its name GGS_YYYY.wtb; with ByYear the
  // year of the games without a readable date.
  std::optional<uint16_t> Year;
  // One database GGS_YYYY.wtb per year of the games' "DT" tags, each with its own header.
  bool ByYear = false;
  std::string DatabaseName;  // the database's name instead of GGS_YYYY.wtb (not with ByYear)
  std::string PlayersName;   // the player file's name instead of GGS.JOU
  std::optional<std::string> Tournament;  // also GGS.TRN, naming this tournament 0
  // The player table starts with these names, at their numbers, instead of "???" alone.
  std::optional<std::vector<std::string>> InitialPlayers;
  // 1..30: each record's theoretical score is Black's score after perfect play from the game's
  // position at that many empty squares (run/game_scores.h), and the header's depth is this; 0:
  // the theoretical score is the actual one, at depth 1.
  int TheoreticalDepth = 0;
  // Black's actual score counts the empty squares for the winner (half of them on a draw).
  bool EmptiesToWinner = false;
  std::string SolveCache;  // the solve cache file (solve_cache/solve_cache.h), when given
  // Only solve and keep in the cache the positions of shard Shard (0..Shards - 1): a game's
  // only effect is the failure or the line of an unreadable move; no outputs.
  bool SolveOnly = false;
  uint32_t Shard = 0, Shards = 1;
  TRunHooks Hooks;
};

// What the read of one input found, for its lines in the export section of the report.
struct TInputRead {
  int32_t Complete = 0;  // complete standard games: written (not those --unique passed over)
  int32_t Unturned = 0;  // of those, games whose moves no symmetry turned to f5 (the E5 lines)
};

// The database of one year of games (ByYear): made when the first game of its year is met,
// its header's count put in place at the end.
struct TYearDatabase {
  TOutputFile File;
  TOutputFile Spool;  // as TConversionState's
  bool Spooled = false;
  int32_t Count = 0;
};

// What the run holds for its whole length, and what each game's effects change.
struct TConversionState {
  PlayerTable Players;   // "???" first, then every name met
  // "GGS_2002.wtb", open from the start of the run to its end: DatabaseFile, or the sink that
  // TOutputs gave.
  TByteSink* Database = nullptr;
  TOutputFile DatabaseFile;
  std::map<uint16_t, TYearDatabase> YearDatabases;  // ByYear: the databases, by year
  TGameTextSet SeenTexts;                           // Unique: the texts of the complete games met
  const TRunOptions* Options = nullptr;
  TGameCounts* Counts = nullptr;  // the current input's counts (--stats)
  TInputRead* Read = nullptr;     // what the read of the current input found
  TProgress* Progress = nullptr;
  std::string InputName;       // the input being read
  TSolvingStage* Solving = nullptr;  // with theoretical scores: where complete games' records wait
  size_t InputIndex = 0;       // the index of the input being read
  // The records go to Database, or, when DatabaseFile cannot be rewritten in place (a FIFO), to
  // Spool, an unnamed temporary file copied behind the header at the end.
  TOutputFile Spool;
  bool Spooled = false;
  // A failure to write the database met during the read: nothing more is written, and it is
  // reported where two passes over the inputs would meet it, after the export lines of the
  // inputs before it and the E5 lines of its own input that came before it.
  std::exception_ptr WriteFailure;
  size_t WriteFailureInput = 0;
  int32_t WriteFailureUnturned = 0;
};

// Takes one game read into the outputs, in input order (its effects): a standard game's names
// are registered (numbered), and a complete one's record written with its moves turned to start
// at f5 (and counted for an E5 line when no symmetry does that). A game whose move text cannot be
// read throws the failed number conversion, or with KeepGoing is passed over (named on standard
// error). This is where a stage between a game read and its record belongs: the game is read,
// its record not yet written.
void TakeGame(TConversionState& state, const TGameRead& game);

// How a complete run went: the inputs that KeepGoing passed over.
struct TRunResult {
  int32_t InputsPassedOver = 0;
};

// Runs the whole sequence over the inputs that `list` gives, each read once. On a failure the
// outputs in the working directory stay as they were before the run.
TRunResult RunConversion(const TInputLister& list, const TOutputs& outputs = {},
                         const TRunOptions& options = {});

// Solves the positions of shard options.Shard of every complete game of the inputs at depth
// options.TheoreticalDepth into the solve cache options.SolveCache, reading each input once;
// writes neither output. Prints its own report.
TRunResult RunSolveOnly(const TInputLister& list, const TRunOptions& options);

// The effects of a game, as the sink of a scan: a failure they throw is marked as theirs
// (RunFailure::OfEffects), so that it is never taken for a failure of the input.
void TakeScannedGame(TConversionState& state, const TGameRead& game);

// Adds to a failure met while the input `input` was read the name of that input, when it is a
// failure of the input (not of the effects) or a move text of it that cannot be read.
void AnnotateInputFailure(RunFailure& failure, const std::string& input);

// The line on standard error of an input that KeepGoing passes over from the failure on, the
// progress line cleared first: "passed over the rest of this input", or for an input that could
// not be opened "passed over this input, which cannot be opened", and the failure's reason.
void ReportPassedOverInput(TProgress* progress, const std::string& input,
                           const RunFailure& failure);

// A failure to open, read, decode or close an input itself, which KeepGoing passes over.
bool IsInputFailure(const RunFailure& failure);

// The bytes to read, from the sizes of the inputs (decoded archives count by their own size).
uint64_t TotalBytes(const std::vector<TInput>& inputs);

// The same over a fixed list.
TRunResult RunConversion(const std::vector<TInput>& inputs, const TOutputs& outputs = {},
                         const TRunOptions& options = {});

}  // namespace wthorize
