#include "run/conversion.h"

#include <sys/stat.h>

#include "ggf/move_text.h"
#include "run/game_scores.h"
#include "wthor/layout.h"
#include "ggf/parallel_scan.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "the conversion run";

// Games between two looks at the clock for the progress line.
constexpr uint64_t GamesPerTick = 4096;

int32_t ScanInput(TConversionState& state, const TInput& input, TPass pass, unsigned jobs) {
  const TGameSink sink = [&](const TGameRead& game) { CommitGame(state, pass, game); };
  TInputStream stream = input.Text ? MemoryInputStream(input.Name, *input.Text, input.Cuts)
                                   : OpenInputStream(input.Name, ScanWhere, input.Compression);
  if (state.Progress) stream.BytesRead = &state.Progress->FileBytes;
  const int32_t count = ScanGgfInputParallel(stream, pass, sink, jobs);
  CloseInputStream(stream, ScanWhere);
  return count;
}

int32_t RunPass(TConversionState& state, const std::vector<TInput>& inputs, TPass pass,
                std::vector<TGameCounts>& counts) {
  int32_t total = 0;
  if (state.Progress) state.Progress->Pass = pass == TPass::Analysis ? "analysing" : "exporting";
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TInput& input = inputs[i];
    state.Counts = pass == TPass::Export && i < counts.size() ? &counts[i] : nullptr;
    state.Place->File = input.Name;
    if (state.Progress) state.Progress->File = input.Name;
    const int32_t count = ScanInput(state, input, pass, state.Options->Jobs);
    state.Place->File.clear();
    if (state.Solving) state.Solving->Drain();
    // The file's records are on the disk before its line: a full disk fails within the file.
    FlushGameRecords(state.Database);
    if (state.Progress) ClearProgress(*state.Progress);
    ConsoleLine((pass == TPass::Analysis ? "     GGS Database (" : "     Exported GGS Database (") +
                input.Name + "): " + std::to_string(count) + " games");
    // Drawn again below the file's line, so that a run of small files shows its progress too.
    if (state.Progress) {
      FinishProgressFile(*state.Progress);
      TickProgress(*state.Progress);
    }
    total += count;
  }
  state.Counts = nullptr;
  return total;
}

// Both passes' bytes, from the sizes of the files (decoded archives count by their own size).
uint64_t TotalBytes(const std::vector<TInput>& inputs) {
  uint64_t total = 0;
  for (const TInput& input : inputs) {
    struct stat info;
    if (input.Text)
      total += input.Text->size();
    else if (stat(input.Name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      total += static_cast<uint64_t>(info.st_size);
  }
  return 2 * total;
}

void PassOverUnreadable(TConversionState& state, TPass pass, const TGameRead& game) {
  if (pass != TPass::Analysis) return;
  const std::string_view text = MoveTextBeforeSlash(game.Replay.BadMove);
  std::string line = "wthorize: " + (state.Place ? state.Place->File : std::string()) + ":" +
                     std::to_string(game.Line) + ": passed over a game whose move " +
                     Quoted(text, 40) + " cannot be read\n";
  if (state.Progress) ClearProgress(*state.Progress);
  WriteErrorNow(line);
}

}  // namespace

void CommitGame(TConversionState& state, TPass pass, const TGameRead& game) {
  if (state.Counts) CountGame(*state.Counts, game);
  if (state.Progress && ++state.Progress->Games % GamesPerTick == 0) TickProgress(*state.Progress);
  if (game.Kind != TGameKind::Standard) return;
  if (game.Replay.Unreadable) {
    if (state.Options && state.Options->KeepGoing) return PassOverUnreadable(state, pass, game);
    if (state.Place) {
      state.Place->Line = game.Line;
      state.Place->MoveText = std::string(MoveTextBeforeSlash(game.Replay.BadMove));
    }
    FailMoveText(game.Replay.BadMove);
  }
  if (pass == TPass::Analysis || !game.Replay.Complete) {
    RegisterPlayer(state.Players, game.Game.BlackName);
    RegisterPlayer(state.Players, game.Game.WhiteName);
    return;
  }
  if (!game.Normalized) {
    if (state.Progress) ClearProgress(*state.Progress);
    ConsoleLine("ERROR: I could not konvert moves to E5!");
  }
  const TRunOptions* options = state.Options;
  if (!options || (options->TheoreticalDepth == 0 && !options->EmptiesToWinner))
    return WriteGameRecord(state.Database, state.Players, game.Game);
  TWthorGameRecord record = GameRecordOf(state.Players, game.Game);
  const TGameScores scores = ScoresOfGame(game, options->TheoreticalDepth);
  if (options->EmptiesToWinner)
    record[RecordBlackScore] = record[RecordTheoreticalScore] = scores.StandardBlack;
  if (!state.Solving) return AppendGameRecord(state.Database, record);
  if (scores.Solvable) return state.Solving->AddRecord(record, scores.Position, scores.Mover);
  record[RecordTheoreticalScore] = scores.StandardBlack;
  state.Solving->AddReady(record);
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
  const int32_t analysed = RunPass(state, inputs, TPass::Analysis, counts);
  ClearProgress(progress);
  ConsoleLine("Exporting #" + std::to_string(analysed) +
              " GGS games (8x8 standard) to WTHOR database");
  if (options.AfterPass) options.AfterPass(TPass::Analysis, analysed, state.Players);
  WriteGameFileHeader(state.Database, analysed,
                      static_cast<uint8_t>(options.TheoreticalDepth > 0 ? options.TheoreticalDepth : 1));
  if (options.BetweenPasses) options.BetweenPasses();
  std::optional<TSolvingStage> solving;
  if (options.TheoreticalDepth > 0) {
    solving.emplace(options.Jobs, cache ? &*cache : nullptr, state.Progress,
                    [&](const TWthorGameRecord& record) { AppendGameRecord(state.Database, record); });
    state.Solving = &*solving;
    progress.Solving = true;
    progress.PositionsTotal = static_cast<uint64_t>(analysed);
    progress.SolveStart = std::chrono::steady_clock::now();
  }
  const int32_t exported = RunPass(state, inputs, TPass::Export, counts);
  if (cache) cache->Commit();
  ClearProgress(progress);
  ConsoleLine(std::to_string(exported) + " of games have been exported");
  if (options.AfterPass) options.AfterPass(TPass::Export, exported, state.Players);
  // Input that changed between the passes must still give a database that agrees with itself.
  if (exported != analysed) RewriteGameCount(state.Database, exported);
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
  // Only a run that got this far replaces the old outputs, the database first: a player file
  // is of no use without the database whose numbers it names.
  CommitReplacement(state.Database, Where);
  CommitReplacement(playerFile, PlayerFileWhere);
  SyncReplacementDirectory(state.Database, Where);
  SyncReplacementDirectory(playerFile, PlayerFileWhere);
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
