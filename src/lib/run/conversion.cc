#include "run/conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "game/normalize.h"
#include "ggf/move_text.h"
#include "ggf/parallel_scan.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/inputs_ahead.h"
#include "io/replacement_set.h"
#include "io/shown.h"
#include "io/stop_request.h"
#include "run/game_scores.h"
#include "run/game_year.h"
#include "wthor/game_database.h"
#include "wthor/layout.h"
#include "wthor/player_file.h"
#include "wthor/tournament_file.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "the conversion run";

// Games between two looks at the clock for the progress line.
constexpr uint64_t GamesPerTick = 4096;

// Reads the input with every game's effects; what it found is counted by them (TakeGame).
// Its file comes from `ahead`, which decodes the next archives while this one is read; the
// scan's workers are the run's.
void ScanInput(TConversionState& state, const TInput& input, TInputsAhead& ahead, size_t index,
               TParallelScan& scan) {
  const TGameSink sink = [&](const TGameRead& game) { TakeScannedGame(state, game); };
  TInputStream stream = input.Memory ? OpenMemorySource(input) : ahead.Take(index);
  if (state.Progress) stream.CountBytesReadIn(&state.Progress->FileBytes);
  // The player table's slots for the names of the games to come, asked for ahead (a hint).
  const TGameSink names = [&](const TGameRead& game) {
    state.Players.Prefetch(game.BlackKey);
    state.Players.Prefetch(game.WhiteKey);
  };
  scan.Scan(stream, sink, &names);
  CloseInputStream(stream, ScanWhere);
}

// The file the records of the one database go to (without ByYear): the database, or its spool.
TByteSink& OneDatabaseRecordsFile(TConversionState& state) {
  return state.Spooled ? state.Spool : *state.Database;
}

uint16_t HeaderYear(const TRunOptions& options) { return options.Year.value_or(DefaultGamesYear); }

// The header's depth of the theoretical scores.
uint8_t HeaderDepth(const TRunOptions& options) {
  return static_cast<uint8_t>(options.TheoreticalDepth > 0 ? options.TheoreticalDepth : 1);
}

std::string PlayersName(const TRunOptions& options) {
  return options.PlayersName.empty() ? PlayerFileName : options.PlayersName;
}

std::string DatabaseName(const TRunOptions& options) {
  if (!options.DatabaseName.empty()) return options.DatabaseName;
  return options.Year ? GameDatabaseNameOf(*options.Year) : GameDatabaseName;
}

// The year whose database a complete game goes to (ByYear): its "DT" tag's, else --year's, else
// 0.
uint16_t YearOfGame(const TConversionState& state, const TGameRead& game) {
  if (const std::optional<uint16_t> year = YearOfDate(GetTag(game.Text, "DT"))) return *year;
  return state.Options->Year.value_or(0);
}

// Where the run is: the current input, and its games not turned to f5 so far.
TRecordOrigin CurrentOrigin(const TConversionState& state) {
  return {state.InputIndex, state.Read ? state.Read->Unturned : 0};
}

// Runs `write`, a step of writing the databases, unless one failed before; holds its failure
// (see TConversionState::WriteFailure) as met at `origin`, so that it is reported where two
// passes would meet it.
template <typename Write>
void GuardedWriteAt(TConversionState& state, const TRecordOrigin& origin, Write&& write) {
  if (state.WriteFailure) return;
  try {
    write();
  } catch (const RunFailure&) {
    state.WriteFailure = std::current_exception();
    state.WriteFailureInput = origin.Input;
    state.WriteFailureUnturned = origin.Unturned;
  }
}

template <typename Write>
void GuardedWrite(TConversionState& state, Write&& write) {
  GuardedWriteAt(state, CurrentOrigin(state), std::forward<Write>(write));
}

// Whether the database must gather its records in a spool: a file written in place that cannot
// be rewritten at its start (a FIFO). Makes the spool.
void SpoolWhenNeeded(TOutputFile& database, TOutputFile& spool, bool& spooled) {
  if (lseek(database.Descriptor(), 0, SEEK_CUR) >= 0 || errno != ESPIPE) return;
  const char* directory = std::getenv("TMPDIR");
  const int fd = open(directory && *directory ? directory : "/tmp", O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) FailIoCall(Where, "creating a temporary file for", database.Name());
  spool = AdoptOutputFile(TUniqueFd(fd), database.Name());
  spooled = true;
}

// At the end: the count into the header, or the header and the spooled records written.
void FinishDatabase(TByteSink& database, TOutputFile& spool, bool spooled, int32_t count,
                    uint16_t gamesYear, uint8_t depth) {
  if (!spooled) return RewriteGameCount(database, count);
  FlushGameRecords(spool);
  WriteGameFileHeader(database, count, gamesYear, depth);
  const std::unique_ptr<char[]> block(new char[OutputBlockSize]);
  for (off_t at = 0;;) {
    ssize_t n;
    do n = pread(spool.Descriptor(), block.get(), OutputBlockSize, at);
    while (n < 0 && errno == EINTR);
    if (n < 0) FailIoCall(Where, "reading back the records of", spool.Name());
    if (n == 0) return;
    database.Append(block.get(), static_cast<size_t>(n), Where);
    at += n;
  }
}

// ByYear: the database of the year of a complete game, made with its header when its first
// game is met.
TByteSink& YearRecordsFile(TConversionState& state, const TGameRead& game) {
  const uint16_t year = YearOfGame(state, game);
  const auto [at, added] = state.YearDatabases.try_emplace(year);
  TYearDatabase& database = at->second;
  if (added) {
    database.File = CreateReplacement(GameDatabaseNameOf(year), Where);
    SpoolWhenNeeded(database.File, database.Spool, database.Spooled);
    if (!database.Spooled) WriteGameFileHeader(database.File, 0, year, HeaderDepth(*state.Options));
  }
  ++database.Count;
  return database.Spooled ? database.Spool : database.File;
}

// The file that takes the record of a complete game (the one database, on the path of every
// game, apart from the databases by year).
inline TByteSink& GameRecordsFile(TConversionState& state, const TGameRead& game) {
  if (state.Options && state.Options->ByYear) [[unlikely]]
    return YearRecordsFile(state, game);
  return OneDatabaseRecordsFile(state);
}

void WriteOverflowWarning(const PlayerTable& players, int32_t beyond, const std::string& name) {
  const std::string text = "WARNING: " + std::to_string(beyond) +
                           " player names did not fit into " + name + " (at most " +
                           std::to_string(players.NumberLimit()) +
                           " names); their games name player 0 instead!";
  ConsoleLine(text);
  WriteErrorNow("wthorize: " + Shown(text) + "\n");
}

// The records of the input just read flushed to the disk, so that a full disk fails within the
// input whose records filled it. With the solving the records are still in its window: the
// flush is its step after them, of the files there are now, as met at the input's end.
void FlushInputRecords(TConversionState& state) {
  std::vector<TByteSink*> files;
  if (state.Database) files.push_back(&OneDatabaseRecordsFile(state));  // none with ByYear
  for (auto& [year, database] : state.YearDatabases)
    files.push_back(database.Spooled ? &database.Spool : &database.File);
  const auto flush = [&state, files, origin = CurrentOrigin(state)] {
    GuardedWriteAt(state, origin, [&] {
      for (TByteSink* file : files) FlushGameRecords(*file);
    });
  };
  if (state.Solving)
    state.Solving->AddStep(flush);
  else
    flush();
}

// Reads every input once, in order, with every game's effects; prints each input's line of the
// analysis section as it is done. Returns the total of complete games; `passedOver` counts the
// inputs that KeepGoing passed over.
int32_t ReadInputs(TConversionState& state, const std::vector<TInput>& inputs,
                   std::vector<TInputRead>& reads, std::vector<TGameCounts>& counts,
                   int32_t& passedOver) {
  int32_t total = 0;
  if (state.Progress) StartProgressPass(*state.Progress, "reading", 0);
  std::vector<TInputToRead> files;
  for (const TInput& input : inputs)
    files.push_back({input.Name, input.Memory ? TCompression::None : input.Compression});
  TInputsAhead ahead(std::move(files), ScanWhere, state.Options->Jobs);
  TParallelScan scan(state.Options->Jobs, state.Options->Hooks.BatchBytes);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TInput& input = inputs[i];
    reads.emplace_back();
    state.Read = &reads.back();
    state.InputIndex = i;
    state.Counts = i < counts.size() ? &counts[i] : nullptr;
    state.InputName = input.Name;
    if (state.Progress) state.Progress->File = input.Name;
    try {
      ScanInput(state, input, ahead, i, scan);
    } catch (RunFailure& failure) {
      AnnotateInputFailure(failure, input.Name);
      if (!state.Options->KeepGoing || !IsInputFailure(failure)) throw;
      // The games read before the failure keep their effects.
      ReportPassedOverInput(state.Progress, input.Name, failure);
      ++passedOver;
    }
    state.InputName.clear();
    FlushInputRecords(state);
    const int32_t count = reads.back().Complete;
    if (state.Progress) ClearProgress(*state.Progress);
    ConsoleLine("     GGS Database (" + input.Name + "): " + std::to_string(count) + " games");
    // Drawn again below the file's line, so that a run of small files shows its progress too.
    if (state.Progress) {
      FinishProgressFile(*state.Progress);
      TickProgress(*state.Progress);
    }
    total += count;
  }
  if (state.Solving) state.Solving->Drain();
  state.Read = nullptr;
  state.Counts = nullptr;
  return total;
}

// The export section's lines of every input, from what the read found: a line for each game
// that could not be turned to f5, then the input's own line; a failure to write the database
// where it belongs among them. Returns their total.
int32_t PrintExportLines(const TConversionState& state, const std::vector<TInput>& inputs,
                         const std::vector<TInputRead>& reads) {
  int32_t total = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const bool fails = state.WriteFailure && state.WriteFailureInput == i;
    const int32_t unturned = fails ? state.WriteFailureUnturned : reads[i].Unturned;
    for (int32_t k = 0; k < unturned; ++k) ConsoleLine("ERROR: I could not konvert moves to E5!");
    if (fails) std::rethrow_exception(state.WriteFailure);
    ConsoleLine("     Exported GGS Database (" + inputs[i].Name +
                "): " + std::to_string(reads[i].Complete) + " games");
    total += reads[i].Complete;
  }
  return total;
}

// One line for what the run did about a commit that a killed run left half done.
void ReportInterruptedCommit(const TPreparedOutputs& prepared) {
  for (const bool finished : {true, false}) {
    const std::vector<std::string>& files = finished ? prepared.Finished : prepared.Undone;
    if (files.empty()) continue;
    std::string line = finished ? "finished replacing the outputs that an interrupted run left "
                                  "half done:"
                                : "put back the old outputs that an interrupted run left half "
                                  "replaced:";
    for (const std::string& file : files) line += " " + file;
    WriteErrorNow("wthorize: " + Shown(line) + "\n");
  }
}

// The line of a game that KeepGoing passes over because a move of it cannot be read.
void ReportPassedOverGame(TConversionState& state, const TGameRead& game) {
  const std::string_view text = MoveTextBeforeSlash(game.Replay.BadMove);
  std::string line = "wthorize: " + state.InputName + ":" +
                     std::to_string(game.Line) + ": passed over a game whose move " +
                     Quoted(text, 40) + " cannot be read";
  if (state.Progress) ClearProgress(*state.Progress);
  WriteErrorNow(Shown(line) + "\n");
}

// A complete game as its record stores it: the moves turned by the symmetry that brings the
// first to f5, where one does (else as played, and the report says so).
TGameInfo RecordedGame(const TGameRead& game) {
  TGameInfo recorded = game.Game;
  NormalizeGame(recorded);  // by the symmetry the reading reported as game.ToF5
  return recorded;
}

struct TPlayerNumbers {
  uint16_t Black, White;
};

// Registers both names of `game`, black first, by the keys its reading computed, and gives the
// numbers its record names them by.
TPlayerNumbers RegisterNames(PlayerTable& players, const TGameRead& game) {
  const int32_t black = players.Register(game.Game.BlackName, game.BlackKey);
  const int32_t white = players.Register(game.Game.WhiteName, game.WhiteKey);
  return {players.Number(black), players.Number(white)};
}

// The record of a complete game whose scores change before it is written: the standard rule's
// score, and the theoretical score solved in the solving stage or taken as it is. The file it
// goes to is chosen now, in input order.
void WriteScoredRecord(TConversionState& state, const TGameRead& game, TPlayerNumbers numbers) {
  const TRunOptions& options = *state.Options;
  TByteSink* file = nullptr;
  GuardedWrite(state, [&] { file = &GameRecordsFile(state, game); });
  if (!file) return;
  TWthorGameRecord record = EncodeGameRecord(RecordedGame(game), numbers.Black, numbers.White);
  const TGameScores scores = ScoresOfGame(game, options.TheoreticalDepth);
  if (options.EmptiesToWinner)
    record[RecordBlackScore] = record[RecordTheoreticalScore] = scores.StandardBlack;
  if (!state.Solving) return GuardedWrite(state, [&] { AppendGameRecord(*file, record); });
  const TRecordOrigin origin = CurrentOrigin(state);
  if (scores.Solvable)
    return state.Solving->AddRecord(record, file, origin, scores.Position, scores.Mover);
  record[RecordTheoreticalScore] = scores.StandardBlack;
  state.Solving->AddReady(record, file, origin);
}

}  // namespace

void TakeScannedGame(TConversionState& state, const TGameRead& game) {
  try {
    TakeGame(state, game);
  } catch (RunFailure& failure) {
    if (failure.Kind != FailureKind::NumberConversion) failure.OfEffects = true;
    throw;
  }
}

void ReportPassedOverInput(TProgress* progress, const std::string& input,
                           const RunFailure& failure) {
  if (progress) ClearProgress(*progress);
  const char* passed = failure.NotOpened ? ": passed over this input, which cannot be opened: "
                                         : ": passed over the rest of this input: ";
  WriteErrorNow("wthorize: " + Shown(input) + passed + Shown(failure.Message) + "\n");
}

void AnnotateInputFailure(RunFailure& failure, const std::string& input) {
  if (!failure.OfEffects) failure.Input = input;
}

bool IsInputFailure(const RunFailure& failure) {
  return failure.Kind == FailureKind::InputOutput && !failure.Input.empty();
}

TInput MemoryInput(std::string name, std::string_view bytes, std::vector<size_t> cuts) {
  return {std::move(name), TCompression::None, TMemorySource{bytes, std::move(cuts)}};
}

TInputStream OpenMemorySource(const TInput& input) {
  return MemoryInputStream(input.Memory->Bytes, input.Memory->Cuts);
}

uint64_t TotalBytes(const std::vector<TInput>& inputs) {
  uint64_t total = 0;
  for (const TInput& input : inputs) {
    struct stat info;
    if (input.Memory)
      total += input.Memory->Bytes.size();
    else if (stat(input.Name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      total += static_cast<uint64_t>(info.st_size);
  }
  return total;
}

void TakeGame(TConversionState& state, const TGameRead& game) {
  ThrowIfStopped();
  const TRunOptions* options = state.Options;
  if (state.Progress && ++state.Progress->Games % GamesPerTick == 0) TickProgress(*state.Progress);
  if (game.Kind != TGameKind::Standard || game.Replay.Unreadable) {
    if (state.Counts) CountGame(*state.Counts, game);
    if (game.Kind != TGameKind::Standard) return;
    if (options && options->KeepGoing) return ReportPassedOverGame(state, game);
    try {
      FailMoveText(game.Replay.BadMove);
    } catch (RunFailure& failure) {
      failure.Line = game.Line;
      failure.MoveText = std::string(MoveTextBeforeSlash(game.Replay.BadMove));
      throw;
    }
  }
  if (options && options->SolveOnly) return;
  // A game met before, byte for byte, has had all its effects: its names are registered. A text
  // whose bytes a long line made shorter is never taken for another (nothing is lost).
  const bool duplicate = game.Replay.Complete && options && options->Unique &&
                         !game.TextShortened && !state.SeenTexts.Insert(game.Text);
  if (state.Counts) CountGame(*state.Counts, game, duplicate);
  if (duplicate) return;
  // Both names are registered, black first, as the game is met, whether its record is written
  // or not (a database that cannot be made or written included); a complete game's record names
  // them by those numbers.
  const TPlayerNumbers numbers = RegisterNames(state.Players, game);
  if (!game.Replay.Complete) return;
  if (state.Read) ++state.Read->Complete;
  if (!game.ToF5 && state.Read) ++state.Read->Unturned;
  if (state.WriteFailure) return;
  if (options && (options->TheoreticalDepth > 0 || options->EmptiesToWinner))
    return WriteScoredRecord(state, game, numbers);
  GuardedWrite(state, [&] {
    WriteGameRecord(GameRecordsFile(state, game), RecordedGame(game), numbers.Black, numbers.White);
  });
}

namespace {

// One run at a time writes into the outputs' directories; a commit that a killed run left half
// done is finished first, and its temporary files are removed. With ByYear each database is made
// when the first game of its year is met, in the working directory, which the name of the one
// for the games without a date locks.
TPreparedOutputs LockOutputs(const TRunOptions& options, const TOutputs& outputs) {
  std::vector<std::string> outputNames;
  if (options.ByYear)
    outputNames.push_back(GameDatabaseNameOf(options.Year.value_or(0)));
  else if (!outputs.Database)
    outputNames.push_back(DatabaseName(options));
  if (!outputs.Players) outputNames.push_back(PlayersName(options));
  if (options.Tournament && !outputs.Tournament) outputNames.push_back(TournamentFileName);
  TPreparedOutputs prepared = PrepareOutputs(outputNames, Where);
  ReportInterruptedCommit(prepared);
  return prepared;
}

// The database's header, its count 0 until the end (the count is not known before every input
// has been read), or the spool that gathers the records of a database that cannot be rewritten.
void StartDatabase(TConversionState& state) {
  const TRunOptions& options = *state.Options;
  if (state.Database == &state.DatabaseFile)
    SpoolWhenNeeded(state.DatabaseFile, state.Spool, state.Spooled);
  if (!state.Spooled)
    GuardedWrite(state, [&] {
      WriteGameFileHeader(*state.Database, 0, HeaderYear(options), HeaderDepth(options));
    });
}

// The headers' counts in place and the records flushed: the databases to commit.
std::vector<TOutputFile*> FinishDatabases(TConversionState& state, int32_t exported) {
  const TRunOptions& options = *state.Options;
  std::vector<TOutputFile*> databases;
  if (!options.ByYear) {
    FinishDatabase(*state.Database, state.Spool, state.Spooled, exported, HeaderYear(options),
                   HeaderDepth(options));
    FlushGameRecords(*state.Database);
    if (state.Database == &state.DatabaseFile) databases.push_back(&state.DatabaseFile);
    return databases;
  }
  for (auto& [year, database] : state.YearDatabases) {
    FinishDatabase(database.File, database.Spool, database.Spooled, database.Count, year,
                   HeaderDepth(options));
    FlushGameRecords(database.File);
    databases.push_back(&database.File);
    ConsoleLine("     " + GameDatabaseNameOf(year) + ": " + std::to_string(database.Count) +
                " games");
  }
  return databases;
}

// The player file (and the tournament file) beside the databases, the warning of names that did
// not fit, and the commit of every output. Only a run that got this far replaces the old
// outputs, all of them together: a player file is of no use without the database whose numbers
// it names. Returns how many names did not fit.
int32_t WritePlayerFileAndCommit(TConversionState& state, const TOutputs& outputs,
                                 std::vector<TOutputFile*> committed) {
  const TRunOptions& options = *state.Options;
  const std::string playersName = PlayersName(options);
  TOutputFile playerFile;
  if (outputs.Players)
    WritePlayerRecords(*outputs.Players, state.Players);
  else
    playerFile = WritePlayerFile(state.Players, playersName);
  TOutputFile tournamentFile;
  if (options.Tournament) {
    if (outputs.Tournament)
      WriteTournamentRecords(*outputs.Tournament, *options.Tournament);
    else
      tournamentFile = WriteTournamentFile(*options.Tournament, TournamentFileName);
  }
  const int32_t beyond = state.Players.BeyondLimit();
  if (beyond > 0) WriteOverflowWarning(state.Players, beyond, playersName);
  if (options.Tournament && !outputs.Tournament) committed.push_back(&tournamentFile);
  if (!outputs.Players) committed.push_back(&playerFile);
  CommitReplacements(committed);
  return beyond;
}

// The stage that solves the theoretical scores, which then writes every complete game's record.
void StartSolving(TConversionState& state, std::optional<TSolvingStage>& solving,
                  TSolveCache* cache, TProgress& progress) {
  solving.emplace(
      state.Options->Jobs, cache, state.Progress,
      [&state](const TWthorGameRecord& record, TByteSink& file, const TRecordOrigin& origin) {
        GuardedWriteAt(state, origin, [&] { AppendGameRecord(file, record); });
      });
  state.Solving = &*solving;
  progress.Solving = true;
  progress.SolveStart = std::chrono::steady_clock::now();
}

// The export section of the report, from "Exporting #" with the `total` of complete games read
// to the exported total, which it returns; a failure to write the database where it belongs.
int32_t PrintExportSection(const TConversionState& state, const std::vector<TInput>& inputs,
                           const std::vector<TInputRead>& reads, int32_t total) {
  const TRunHooks& hooks = state.Options->Hooks;
  ConsoleLine("Exporting #" + std::to_string(total) +
              " GGS games (8x8 standard) to WTHOR database");
  if (hooks.AfterPass) hooks.AfterPass(TSection::Analysis, total, state.Players);
  if (hooks.AfterAnalysisLines) hooks.AfterAnalysisLines();
  const int32_t exported = PrintExportLines(state, inputs, reads);
  if (state.WriteFailure) std::rethrow_exception(state.WriteFailure);  // the header, no input
  ConsoleLine(std::to_string(exported) + " of games have been exported");
  if (hooks.AfterPass) hooks.AfterPass(TSection::Export, exported, state.Players);
  return exported;
}

void WriteStats(const TConversionState& state, const std::vector<TInput>& inputs,
                const std::vector<TGameCounts>& counts, int32_t beyond) {
  std::vector<std::string> names;
  for (const TInput& input : inputs) names.push_back(input.Name);
  const TPlayerFigures players{state.Players.Count() - beyond, beyond};
  WriteErrorNow(state.Options->Stats == TStatsFormat::Json ? StatsJson(names, counts, players)
                                                           : StatsTable(names, counts, players));
}

}  // namespace

TRunResult RunConversion(const TInputLister& list, const TOutputs& outputs,
                         const TRunOptions& options) {
  // A cache that cannot be used ends the run before anything is read.
  std::optional<TSolveCache> cache;
  if (options.TheoreticalDepth > 0 && !options.SolveCache.empty())
    cache.emplace(options.SolveCache, TCacheAccess::ReadWrite);
  TConversionState state;
  state.Options = &options;
  state.Players = options.InitialPlayers
                      ? PlayerTable::Loaded(*options.InitialPlayers, options.Hooks.PlayerLimit)
                      : PlayerTable(options.Hooks.PlayerLimit);
  const TPreparedOutputs prepared = LockOutputs(options, outputs);
  if (!options.ByYear) {
    if (!outputs.Database) state.DatabaseFile = CreateReplacement(DatabaseName(options), Where);
    state.Database = outputs.Database ? outputs.Database : &state.DatabaseFile;
  }
  ConsoleLine("Analysing GGS databases (8x8 standard)");
  const std::vector<TInput> inputs = list();
  TProgress progress;
  const TProgressClearing clearing(progress);
  if (options.Progress) {
    StartProgressLine(progress, TotalBytes(inputs));
    state.Progress = &progress;
  }
  std::vector<TGameCounts> counts(options.Stats != TStatsFormat::None ? inputs.size() : 0);
  if (!options.ByYear) StartDatabase(state);
  std::optional<TSolvingStage> solving;
  if (options.TheoreticalDepth > 0)
    StartSolving(state, solving, cache ? &*cache : nullptr, progress);
  std::vector<TInputRead> reads;
  reads.reserve(inputs.size());
  TRunResult result;
  const int32_t total = ReadInputs(state, inputs, reads, counts, result.InputsPassedOver);
  if (cache) cache->Commit();
  ClearProgress(progress);
  const int32_t exported = PrintExportSection(state, inputs, reads, total);
  const int32_t beyond = WritePlayerFileAndCommit(state, outputs, FinishDatabases(state, exported));
  ClearProgress(progress);
  if (options.Stats != TStatsFormat::None) WriteStats(state, inputs, counts, beyond);
  return result;
}

TRunResult RunConversion(const std::vector<TInput>& inputs, const TOutputs& outputs,
                         const TRunOptions& options) {
  return RunConversion([&] { return inputs; }, outputs, options);
}

}  // namespace wthorize
