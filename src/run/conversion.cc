#include "run/conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "ggf/move_text.h"
#include "ggf/parallel_scan.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/replacement_set.h"
#include "io/shown.h"
#include "io/stop_request.h"
#include "run/game_scores.h"
#include "wthor/game_database.h"
#include "wthor/layout.h"
#include "wthor/player_file.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "the conversion run";

// Games between two looks at the clock for the progress line.
constexpr uint64_t GamesPerTick = 4096;

// The header's depth of the theoretical scores.
uint8_t HeaderDepth(const TRunOptions* options) {
  return static_cast<uint8_t>(options && options->TheoreticalDepth > 0 ? options->TheoreticalDepth
                                                                       : 1);
}

int32_t ScanInput(TConversionState& state, const TInput& input, unsigned jobs) {
  const TGameSink sink = [&](const TGameRead& game) { CommitGame(state, game); };
  TInputStream stream = input.Text ? MemoryInputStream(input.Name, *input.Text, input.Cuts)
                                   : OpenInputStream(input.Name, ScanWhere, input.Compression);
  if (state.Progress) stream.BytesRead = &state.Progress->FileBytes;
  // Read as the export pass reads: complete games turned to f5.
  const int32_t count = ScanGgfInputParallel(stream, TPass::Export, sink, jobs);
  CloseInputStream(stream, ScanWhere);
  return count;
}

TOutputFile& RecordsFile(TConversionState& state) {
  return state.Spooled ? state.Spool : state.Database;
}

// Runs `write` on the database unless a write failed before; holds its failure (see
// TConversionState::WriteFailure).
template <typename Write>
void WriteDatabase(TConversionState& state, Write&& write) {
  if (state.WriteFailure) return;
  try {
    write();
  } catch (const RunFailure&) {
    state.WriteFailure = std::current_exception();
    state.WriteFailureInput = state.Input;
    state.WriteFailureUnturned = state.Read ? state.Read->Unturned : 0;
  }
}

// Whether the database must gather its records in a spool: a file written in place that cannot
// be rewritten at its start (a FIFO). Makes the spool.
void SpoolWhenNeeded(TConversionState& state) {
  if (state.Database.Memory || lseek(state.Database.Fd, 0, SEEK_CUR) >= 0 || errno != ESPIPE)
    return;
  const char* directory = std::getenv("TMPDIR");
  const int fd = open(directory && *directory ? directory : "/tmp", O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) FailIo(FileAction(Where, "creating a temporary file for", state.Database.Name), errno);
  state.Spool.Fd = fd;
  state.Spool.Name = state.Database.Name;
  state.Spooled = true;
}

// At the end: the count into the header, or the header and the spooled records written.
void FinishDatabase(TConversionState& state, int32_t count) {
  if (!state.Spooled) return RewriteGameCount(state.Database, count);
  FlushGameRecords(state.Spool);
  WriteGameFileHeader(state.Database, count, HeaderDepth(state.Options));
  const std::unique_ptr<char[]> block(new char[OutputBlockSize]);
  for (off_t at = 0;;) {
    ssize_t n;
    do n = pread(state.Spool.Fd, block.get(), OutputBlockSize, at);
    while (n < 0 && errno == EINTR);
    if (n < 0) FailIo(FileAction(Where, "reading back the records of", state.Database.Name), errno);
    if (n == 0) return;
    AppendBlock(state.Database, block.get(), static_cast<size_t>(n), Where);
    at += n;
  }
}

// Reads every input once, in order, with every game's effects; prints each input's line of the
// analysis section as it is done. Returns the total of complete games.
int32_t ReadInputs(TConversionState& state, const std::vector<TInput>& inputs,
                   std::vector<TInputRead>& reads, std::vector<TGameCounts>& counts) {
  int32_t total = 0;
  if (state.Progress) state.Progress->Pass = "reading";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TInput& input = inputs[i];
    reads.emplace_back();
    state.Read = &reads.back();
    state.Input = i;
    state.Counts = i < counts.size() ? &counts[i] : nullptr;
    state.Place->File = input.Name;
    if (state.Progress) state.Progress->File = input.Name;
    const int32_t count = ScanInput(state, input, state.Options->Jobs);
    state.Place->File.clear();
    if (state.Solving) state.Solving->Drain();
    reads.back().Complete = count;
    // The file's records are on the disk before its line: a full disk fails within the file.
    WriteDatabase(state, [&] { FlushGameRecords(RecordsFile(state)); });
    if (state.Progress) ClearProgress(*state.Progress);
    ConsoleLine("     GGS Database (" + input.Name + "): " + std::to_string(count) + " games");
    // Drawn again below the file's line, so that a run of small files shows its progress too.
    if (state.Progress) {
      FinishProgressFile(*state.Progress);
      TickProgress(*state.Progress);
    }
    total += count;
  }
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

// The record of a complete game whose scores change before it is written: the standard rule's
// score, the theoretical score solved in the solving stage or taken as it is.
void WriteScoredRecord(TConversionState& state, const TGameRead& game) {
  const TRunOptions& options = *state.Options;
  TWthorGameRecord record = GameRecordOf(state.Players, game.Game);
  const TGameScores scores = ScoresOfGame(game, options.TheoreticalDepth);
  if (options.EmptiesToWinner)
    record[RecordBlackScore] = record[RecordTheoreticalScore] = scores.StandardBlack;
  if (!state.Solving)
    return WriteDatabase(state, [&] { AppendGameRecord(RecordsFile(state), record); });
  if (scores.Solvable) return state.Solving->AddRecord(record, scores.Position, scores.Mover);
  record[RecordTheoreticalScore] = scores.StandardBlack;
  state.Solving->AddReady(record);
}

void ReportFinishedCommit(const std::vector<std::string>& files) {
  std::string line = "wthorize: finished replacing the outputs that an interrupted run left half done:";
  for (const std::string& file : files) line += " " + Shown(file);
  WriteErrorNow(line + "\n");
}

void PassOverUnreadable(TConversionState& state, const TGameRead& game) {
  const std::string_view text = MoveTextBeforeSlash(game.Replay.BadMove);
  std::string line = "wthorize: " + (state.Place ? state.Place->File : std::string()) + ":" +
                     std::to_string(game.Line) + ": passed over a game whose move " +
                     Quoted(text, 40) + " cannot be read";
  if (state.Progress) ClearProgress(*state.Progress);
  WriteErrorNow(Shown(line) + "\n");
}

}  // namespace

uint64_t TotalBytes(const std::vector<TInput>& inputs) {
  uint64_t total = 0;
  for (const TInput& input : inputs) {
    struct stat info;
    if (input.Text)
      total += input.Text->size();
    else if (stat(input.Name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      total += static_cast<uint64_t>(info.st_size);
  }
  return total;
}

void CommitGame(TConversionState& state, const TGameRead& game) {
  ThrowIfStopped();
  if (state.Counts) CountGame(*state.Counts, game);
  if (state.Progress && ++state.Progress->Games % GamesPerTick == 0) TickProgress(*state.Progress);
  if (game.Kind != TGameKind::Standard) return;
  if (game.Replay.Unreadable) {
    if (state.Options && state.Options->KeepGoing) return PassOverUnreadable(state, game);
    if (state.Place) {
      state.Place->Line = game.Line;
      state.Place->MoveText = std::string(MoveTextBeforeSlash(game.Replay.BadMove));
    }
    FailMoveText(game.Replay.BadMove);
  }
  if (state.Options && state.Options->SolveOnly) return;
  // Both names are registered, black first, as the game is met; a complete game's record then
  // names them by those numbers (WriteGameRecord registers, which finds them).
  if (!game.Replay.Complete) {
    RegisterPlayer(state.Players, game.Game.BlackName);
    RegisterPlayer(state.Players, game.Game.WhiteName);
    return;
  }
  if (!game.Normalized && state.Read) ++state.Read->Unturned;
  if (state.WriteFailure) {
    RegisterPlayer(state.Players, game.Game.BlackName);
    RegisterPlayer(state.Players, game.Game.WhiteName);
    return;
  }
  if (state.Options && (state.Options->TheoreticalDepth > 0 || state.Options->EmptiesToWinner))
    return WriteScoredRecord(state, game);
  WriteDatabase(state, [&] { WriteGameRecord(RecordsFile(state), state.Players, game.Game); });
}

void RunConversion(const TInputLister& list, const TOutputs& outputs, const TRunOptions& options) {
  // A cache that cannot be used ends the run before anything is read.
  std::optional<TSolveCache> cache;
  if (options.TheoreticalDepth > 0 && !options.SolveCache.empty())
    cache.emplace(options.SolveCache, TCacheAccess::ReadWrite);
  TConversionState state;
  state.Options = &options;
  TRunPlace place;  // where the run is, also when the caller does not ask
  state.Place = options.Place ? options.Place : &place;
  state.Players.NumberLimit = options.PlayerLimit;
  if (options.InitialPlayers) {
    for (const std::string& name : *options.InitialPlayers) AddPlayer(state.Players, name);
  } else {
    AddPlayer(state.Players, "???");
  }
  // One run at a time writes into the outputs' directory; a commit that a killed run left half
  // done is finished first, and its temporary files are removed.
  std::vector<std::string> outputNames;
  if (!outputs.Database) outputNames.push_back(GameDatabaseName);
  if (!outputs.Players) outputNames.push_back(PlayerFileName);
  const TPreparedOutputs prepared = PrepareOutputs(outputNames, Where);
  if (!prepared.Finished.empty()) ReportFinishedCommit(prepared.Finished);
  state.Database = outputs.Database ? MemoryOutputFile(outputs.Database)
                                    : CreateReplacement(GameDatabaseName, Where);
  ConsoleLine("Analysing GGS databases (8x8 standard)");
  const std::vector<TInput> inputs = list();
  TProgress progress;
  // However the run ends, the progress line does not stay on the terminal.
  struct TClearAtEnd {
    TProgress& Progress;
    ~TClearAtEnd() { EndProgress(Progress); }
  } clearAtEnd{progress};
  if (options.Progress) {
    progress.On = true;
    StartProgress(progress, TotalBytes(inputs));
    state.Progress = &progress;
  }
  std::vector<TGameCounts> counts(options.Stats ? inputs.size() : 0);
  // The count is not known before every input has been read: 0 until the end.
  SpoolWhenNeeded(state);
  if (!state.Spooled)
    WriteDatabase(state, [&] { WriteGameFileHeader(state.Database, 0, HeaderDepth(&options)); });
  std::optional<TSolvingStage> solving;
  if (options.TheoreticalDepth > 0) {
    solving.emplace(options.Jobs, cache ? &*cache : nullptr, state.Progress,
                    [&](const TWthorGameRecord& record) {
                      WriteDatabase(state, [&] { AppendGameRecord(RecordsFile(state), record); });
                    });
    state.Solving = &*solving;
    progress.Solving = true;
    progress.SolveStart = std::chrono::steady_clock::now();
  }
  std::vector<TInputRead> reads;
  reads.reserve(inputs.size());
  const int32_t total = ReadInputs(state, inputs, reads, counts);
  if (cache) cache->Commit();
  ClearProgress(progress);
  ConsoleLine("Exporting #" + std::to_string(total) +
              " GGS games (8x8 standard) to WTHOR database");
  if (options.AfterPass) options.AfterPass(TPass::Analysis, total, state.Players);
  if (options.AfterAnalysisLines) options.AfterAnalysisLines();
  const int32_t exported = PrintExportLines(state, inputs, reads);
  if (state.WriteFailure) std::rethrow_exception(state.WriteFailure);  // the header, no input
  ConsoleLine(std::to_string(exported) + " of games have been exported");
  if (options.AfterPass) options.AfterPass(TPass::Export, exported, state.Players);
  FinishDatabase(state, exported);
  FlushGameRecords(state.Database);
  TOutputFile playerFile;
  if (outputs.Players) {
    playerFile = MemoryOutputFile(outputs.Players);
    WritePlayerRecords(playerFile, state.Players);
  } else {
    playerFile = WritePlayerFile(state.Players, PlayerFileName);
  }
  if (const int32_t beyond = PlayersBeyondLimit(state.Players); beyond > 0) {
    ConsoleLine("WARNING: " + std::to_string(beyond) + " player names did not fit into " +
                PlayerFileName + " (at most " + std::to_string(state.Players.NumberLimit) +
                " names); their games name player 0 instead!");
  }
  // Only a run that got this far replaces the old outputs, all of them together: a player
  // file is of no use without the database whose numbers it names.
  CommitReplacements({&state.Database, &playerFile});
  EndProgress(progress);
  if (options.Stats) {
    std::vector<std::string> names;
    for (const TInput& input : inputs) names.push_back(input.Name);
    WriteErrorNow(StatsTable(names, counts, PlayerCount(state.Players)));
  }
}

void RunConversion(const std::vector<TInput>& inputs, const TOutputs& outputs,
                   const TRunOptions& options) {
  RunConversion([&] { return inputs; }, outputs, options);
}

}  // namespace wthorize
