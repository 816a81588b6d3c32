#include "run/conversion.h"

#include <sys/stat.h>

#include "ggf/move_text.h"
#include "ggf/parallel_scan.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "run/game_year.h"
#include "run/shown.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"
#include "wthor/tournament_file.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "the conversion run";

// Games between two looks at the clock for the progress line.
constexpr uint64_t GamesPerTick = 4096;

// The run reads every input this many times: the analysis, then the export.
constexpr unsigned PassCount = 2;

void ScanInput(TConversionState& state, const TInput& input, TPass pass, unsigned jobs) {
  const TGameSink sink = [&](const TGameRead& game) { CommitGame(state, pass, game); };
  TInputStream stream = input.Text ? MemoryInputStream(input.Name, *input.Text, input.Cuts)
                                   : OpenInputStream(input.Name, ScanWhere, input.Compression);
  if (state.Progress) stream.BytesRead = &state.Progress->FileBytes;
  ScanGgfInputParallel(stream, pass, sink, jobs);
  CloseInputStream(stream, ScanWhere);
}

// A failure to open, read, decode or close the input itself, which KeepGoing passes over.
bool IsInputFailure(const RunFailure& failure) {
  return failure.Kind == FailureKind::InputOutput && failure.Where.rfind(ScanWhere, 0) == 0;
}

void PassOverInput(TConversionState& state, const TInput& input, const RunFailure& failure) {
  if (state.Progress) ClearProgress(*state.Progress);
  WriteErrorNow("wthorize: " + ShownText(input.Name) +
                ": passed over the rest of this input: " + ShownText(failure.Message) + "\n");
}

int32_t RunPass(TConversionState& state, const std::vector<TInput>& inputs, TPass pass,
                std::vector<TGameCounts>& counts, std::vector<bool>& passedOver) {
  int32_t total = 0;
  if (state.Progress)
    StartProgressPass(*state.Progress, pass == TPass::Analysis ? "analysing" : "exporting",
                      pass == TPass::Analysis ? 0 : 1);
  state.Exported = TGameTextSet();
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TInput& input = inputs[i];
    state.Counts = pass == TPass::Export && i < counts.size() ? &counts[i] : nullptr;
    state.Place->File = input.Name;
    if (state.Progress) state.Progress->File = input.Name;
    state.InputGames = 0;
    try {
      ScanInput(state, input, pass, state.Options->Jobs);
    } catch (const RunFailure& failure) {
      if (!state.Options->KeepGoing || !IsInputFailure(failure)) throw;
      // The games before the failure stay, as the same failure stops the other pass there too;
      // the input is named once.
      if (!passedOver[i]) PassOverInput(state, input, failure);
      passedOver[i] = true;
    }
    const int32_t count = state.InputGames;
    state.Place->File.clear();
    // The file's records are on the disk before its line: a full disk fails within the file.
    FlushGameRecords(state.Database);
    for (auto& [year, database] : state.YearDatabases)
      if (database.Created) FlushGameRecords(database.File);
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

// The inputs' bytes, from the sizes of the files (decoded archives count by their own size).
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

void PassOverUnreadable(TConversionState& state, TPass pass, const TGameRead& game) {
  if (pass != TPass::Analysis) return;
  const std::string_view text = MoveTextBeforeSlash(game.Replay.BadMove);
  std::string line = "wthorize: " + (state.Place ? ShownText(state.Place->File) : std::string()) +
                     ":" + std::to_string(game.Line) + ": passed over a game whose move " +
                     Quoted(ShownText(text), 40) + " cannot be read\n";
  if (state.Progress) ClearProgress(*state.Progress);
  WriteErrorNow(line);
}

// The year whose database a complete game goes to (ByYear).
uint16_t YearOfGame(const TConversionState& state, const TGameRead& game) {
  if (const std::optional<uint16_t> year = YearOfDate(GetTag(game.Text, "DT"))) return *year;
  return state.Options->Year.value_or(0);
}

uint16_t HeaderYear(const TRunOptions& options) { return options.Year.value_or(DefaultGamesYear); }

std::string DatabaseName(const TRunOptions& options) {
  if (!options.DatabaseName.empty()) return options.DatabaseName;
  return options.Year ? GameDatabaseNameOf(*options.Year) : GameDatabaseName;
}

void CreateYearDatabase(uint16_t year, TYearDatabase& database) {
  database.File = CreateReplacement(GameDatabaseNameOf(year), Where);
  WriteGameFileHeader(database.File, database.Analysed, year);
  database.Created = true;
}

// The database of the year of a complete game of the export pass; one that the analysis pass
// did not meet (the input changed) is made now, its count set at the end.
TOutputFile& ExportDatabaseOf(TConversionState& state, const TGameRead& game) {
  if (!state.Options || !state.Options->ByYear) return state.Database;
  TYearDatabase& database = state.YearDatabases[YearOfGame(state, game)];
  if (!database.Created) CreateYearDatabase(YearOfGame(state, game), database);
  ++database.Exported;
  return database.File;
}

void WriteOverflowWarning(const PlayerTable& players, int32_t beyond, const std::string& name) {
  const std::string text = "WARNING: " + std::to_string(beyond) +
                           " player names did not fit into " + name + " (at most " +
                           std::to_string(players.NumberLimit) +
                           " names); their games name player 0 instead!";
  ConsoleLine(text);
  WriteErrorNow("wthorize: " + ShownText(text) + "\n");
}

}  // namespace

void CommitGame(TConversionState& state, TPass pass, const TGameRead& game) {
  const TRunOptions* options = state.Options;
  if (state.Progress && ++state.Progress->Games % GamesPerTick == 0) TickProgress(*state.Progress);
  if (game.Kind != TGameKind::Standard || game.Replay.Unreadable) {
    if (state.Counts) CountGame(*state.Counts, game);
    if (game.Kind != TGameKind::Standard) return;
    if (options && options->KeepGoing) return PassOverUnreadable(state, pass, game);
    if (state.Place) {
      state.Place->Line = game.Line;
      state.Place->MoveText = std::string(MoveTextBeforeSlash(game.Replay.BadMove));
    }
    FailMoveText(game.Replay.BadMove);
  }
  const bool duplicate =
      game.Replay.Complete && options && options->Unique && !state.Exported.Insert(game.Text);
  if (state.Counts) CountGame(*state.Counts, game, duplicate);
  if (duplicate) return;
  if (pass == TPass::Analysis || !game.Replay.Complete) {
    RegisterPlayer(state.Players, game.Game.BlackName);
    RegisterPlayer(state.Players, game.Game.WhiteName);
    if (game.Replay.Complete) {
      ++state.InputGames;
      if (options && options->ByYear) ++state.YearDatabases[YearOfGame(state, game)].Analysed;
    }
    return;
  }
  if (!game.Normalized) {
    if (state.Progress) ClearProgress(*state.Progress);
    ConsoleLine("ERROR: I could not konvert moves to E5!");
  }
  WriteGameRecord(ExportDatabaseOf(state, game), state.Players, game.Game);
  ++state.InputGames;
}

TRunResult RunConversion(const TInputLister& list, const TOutputs& outputs,
                         const TRunOptions& options) {
  TConversionState state;
  state.Options = &options;
  TRunPlace place;  // where the run is, also when the caller does not ask
  state.Place = options.Place ? options.Place : &place;
  state.Players.NumberLimit = options.PlayerLimit;
  if (options.InitialPlayers) {
    for (const std::string& name : *options.InitialPlayers) AddLoadedPlayer(state.Players, name);
  } else {
    AddPlayer(state.Players, "???");
  }
  // With ByYear the years are known only after the analysis pass: the databases come then.
  if (!options.ByYear)
    state.Database = outputs.Database ? MemoryOutputFile(outputs.Database)
                                      : CreateReplacement(DatabaseName(options), Where);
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
    StartProgress(progress, TotalBytes(inputs), PassCount);
    state.Progress = &progress;
  }
  std::vector<TGameCounts> counts(options.Stats != TStatsFormat::None ? inputs.size() : 0);
  std::vector<bool> passedOver(inputs.size());
  const int32_t analysed = RunPass(state, inputs, TPass::Analysis, counts, passedOver);
  ClearProgress(progress);
  ConsoleLine("Exporting #" + std::to_string(analysed) +
              " GGS games (8x8 standard) to WTHOR database");
  if (options.AfterPass) options.AfterPass(TPass::Analysis, analysed, state.Players);
  if (options.ByYear) {
    for (auto& [year, database] : state.YearDatabases) CreateYearDatabase(year, database);
  } else {
    WriteGameFileHeader(state.Database, analysed, HeaderYear(options));
  }
  if (options.BetweenPasses) options.BetweenPasses();
  const int32_t exported = RunPass(state, inputs, TPass::Export, counts, passedOver);
  ClearProgress(progress);
  ConsoleLine(std::to_string(exported) + " of games have been exported");
  if (options.AfterPass) options.AfterPass(TPass::Export, exported, state.Players);
  // Input that changed between the passes must still give databases that agree with themselves.
  if (options.ByYear) {
    for (auto& [year, database] : state.YearDatabases) {
      if (database.Exported != database.Analysed)
        RewriteGameCount(database.File, database.Exported);
      FlushGameRecords(database.File);
      ConsoleLine("     " + GameDatabaseNameOf(year) + ": " + std::to_string(database.Exported) +
                  " games");
    }
  } else {
    if (exported != analysed) RewriteGameCount(state.Database, exported);
    FlushGameRecords(state.Database);
  }
  const std::string playersName =
      options.PlayersName.empty() ? PlayerFileName : options.PlayersName;
  TOutputFile playerFile;
  if (outputs.Players) {
    playerFile = MemoryOutputFile(outputs.Players);
    WritePlayerRecords(playerFile, state.Players);
  } else {
    playerFile = WritePlayerFile(state.Players, playersName);
  }
  TOutputFile tournamentFile;
  if (options.Tournament) {
    if (outputs.Tournament) {
      tournamentFile = MemoryOutputFile(outputs.Tournament);
      WriteTournamentRecords(tournamentFile, *options.Tournament);
    } else {
      tournamentFile = WriteTournamentFile(*options.Tournament, TournamentFileName);
    }
  }
  const int32_t beyond = PlayersBeyondLimit(state.Players);
  if (beyond > 0) WriteOverflowWarning(state.Players, beyond, playersName);
  // Only a run that got this far replaces the old outputs, the databases first: a player file
  // is of no use without the database whose numbers it names.
  std::vector<TOutputFile*> databases;
  if (options.ByYear) {
    for (auto& [year, database] : state.YearDatabases) databases.push_back(&database.File);
  } else {
    databases.push_back(&state.Database);
  }
  for (TOutputFile* database : databases) CommitReplacement(*database, Where);
  if (options.Tournament) CommitReplacement(tournamentFile, TournamentFileWhere);
  CommitReplacement(playerFile, PlayerFileWhere);
  for (TOutputFile* database : databases) SyncReplacementDirectory(*database, Where);
  if (options.Tournament) SyncReplacementDirectory(tournamentFile, TournamentFileWhere);
  SyncReplacementDirectory(playerFile, PlayerFileWhere);
  EndProgress(progress);
  TRunResult result;
  for (const bool passed : passedOver) result.InputsPassedOver += passed;
  if (options.Stats != TStatsFormat::None) {
    std::vector<std::string> names;
    for (const TInput& input : inputs) names.push_back(input.Name);
    const TPlayerFigures players{PlayerCount(state.Players) - beyond, beyond};
    WriteErrorNow(options.Stats == TStatsFormat::Json ? StatsJson(names, counts, players)
                                                      : StatsTable(names, counts, players));
  }
  return result;
}

TRunResult RunConversion(const std::vector<TInput>& inputs, const TOutputs& outputs,
                         const TRunOptions& options) {
  return RunConversion([&] { return inputs; }, outputs, options);
}

}  // namespace wthorize
