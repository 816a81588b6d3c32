#include "run/conversion.h"

#include "ggf/move_text.h"
#include "ggf/parallel_scan.h"
#include "io/console.h"
#include "io/input_stream.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "the conversion run";

int32_t ScanInput(TConversionState& state, const TInput& input, TPass pass, unsigned jobs) {
  const TGameSink sink = [&](const TGameRead& game) { CommitGame(state, pass, game); };
  if (input.Text) {
    TInputStream stream = MemoryInputStream(input.Name, *input.Text, input.Cuts);
    return ScanGgfInputParallel(stream, pass, sink, jobs);
  }
  return ScanGgfFileParallel(input.Name, pass, sink, jobs);
}

int32_t RunPass(TConversionState& state, const std::vector<TInput>& inputs, TPass pass,
                unsigned jobs) {
  int32_t total = 0;
  for (const TInput& input : inputs) {
    const int32_t count = ScanInput(state, input, pass, jobs);
    ConsoleLine((pass == TPass::Analysis ? "     GGS Database (" : "     Exported GGS Database (") +
                input.Name + "): " + std::to_string(count) + " games");
    total += count;
  }
  return total;
}

}  // namespace

void CommitGame(TConversionState& state, TPass pass, const TGameRead& game) {
  if (game.Kind != TGameKind::Standard) return;
  if (game.Replay.Unreadable) FailMoveText(game.Replay.BadMove);
  if (pass == TPass::Analysis || !game.Replay.Complete) {
    RegisterPlayer(state.Players, game.Game.BlackName);
    RegisterPlayer(state.Players, game.Game.WhiteName);
    return;
  }
  if (!game.Normalized) ConsoleLine("ERROR: I could not konvert moves to E5!");
  WriteGameRecord(state.Database, state.Players, game.Game);
}

void RunConversion(const std::vector<TInput>& inputs, const TOutputs& outputs,
                   const TRunOptions& options) {
  TConversionState state;
  state.Players.NumberLimit = options.PlayerLimit;
  AddPlayer(state.Players, "???");
  state.Database = outputs.Database ? MemoryOutputFile(outputs.Database)
                                    : CreateOutputFile(GameDatabaseName, Where);
  ConsoleLine("Analysing GGS databases (8x8 standard)");
  const int32_t analysed = RunPass(state, inputs, TPass::Analysis, options.Jobs);
  ConsoleLine("Exporting #" + std::to_string(analysed) +
              " GGS games (8x8 standard) to WTHOR database");
  WriteGameFileHeader(state.Database, analysed);
  if (options.BetweenPasses) options.BetweenPasses();
  const int32_t exported = RunPass(state, inputs, TPass::Export, options.Jobs);
  ConsoleLine(std::to_string(exported) + " of games have been exported");
  // Input that changed between the passes must still give a database that agrees with itself.
  if (exported != analysed) RewriteGameCount(state.Database, exported);
  if (outputs.Players) {
    TOutputFile players = MemoryOutputFile(outputs.Players);
    WritePlayerRecords(players, state.Players);
  } else {
    WritePlayerFile(state.Players, PlayerFileName);
  }
  if (const int32_t beyond = PlayersBeyondLimit(state.Players); beyond > 0) {
    ConsoleLine("WARNING: " + std::to_string(beyond) + " player names did not fit into " +
                PlayerFileName + " (at most " + std::to_string(state.Players.NumberLimit) +
                " names); their games name player 0 instead!");
  }
  CloseOutputFile(state.Database, Where);
}

}  // namespace wthorize
