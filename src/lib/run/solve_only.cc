// --solve-only: the positions of one shard solved into the solve cache, each input read once.
#include "ggf/parallel_scan.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "run/conversion.h"
#include "run/game_scores.h"
#include "run/position_key.h"

namespace wthorize {

TRunResult RunSolveOnly(const TInputLister& list, const TRunOptions& options) {
  TRunResult result;
  TSolveCache cache(options.SolveCache, TCacheAccess::ReadWrite);
  const std::string shard =
      std::to_string(options.Shard + 1) + " of " + std::to_string(options.Shards);
  ConsoleLine("Solving the positions at " + std::to_string(options.TheoreticalDepth) +
              " empty squares of shard " + shard + " into " + options.SolveCache);
  // The unreadable moves are met as in a conversion: the same games fail the run, or with
  // KeepGoing are passed over.
  TConversionState state;
  state.Options = &options;
  const std::vector<TInput> inputs = list();
  TProgress progress;
  const TProgressClearing clearing(progress);
  if (options.Progress) {
    StartProgressLine(progress, TotalBytes(inputs));
    StartProgressPass(progress, "solving", 0);
    progress.Solving = true;
    progress.SolveStart = progress.Start;
    state.Progress = &progress;
  }
  TSolvingStage stage(options.Jobs, &cache, state.Progress, {});
  uint64_t total = 0;
  for (const TInput& input : inputs) {
    state.InputName = input.Name;
    progress.File = input.Name;
    uint64_t positions = 0;
    const TGameSink sink = [&](const TGameRead& game) {
      TakeScannedGame(state, game);
      if (game.Kind != TGameKind::Standard || game.Replay.Unreadable || !game.Replay.Complete)
        return;
      const TGameScores scores = ScoresOfGame(game, options.TheoreticalDepth);
      if (!scores.Solvable || ShardOf(CanonicalKey(scores.Position), options.Shards) != options.Shard)
        return;
      ++positions;
      try {
        stage.AddPosition(scores.Position);
      } catch (RunFailure& failure) {
        failure.OfEffects = true;  // the solve cache's, not the input's
        throw;
      }
    };
    try {
      TInputStream stream = input.Text
                                ? MemoryInputStream(input.Name, *input.Text, input.Cuts)
                                : OpenInputStream(input.Name, ScanWhere, input.Compression);
      if (state.Progress) stream.BytesRead = &state.Progress->FileBytes;
      ScanGgfInputParallel(stream, sink, options.Jobs);
      CloseInputStream(stream, ScanWhere);
    } catch (RunFailure& failure) {
      // As a conversion does: with KeepGoing the positions read before the failure are solved.
      AnnotateInputFailure(failure, input.Name);
      if (!options.KeepGoing || !IsInputFailure(failure)) throw;
      ReportPassedOverInput(&progress, input.Name, failure);
      ++result.InputsPassedOver;
    }
    stage.Drain();
    FinishProgressFile(progress);
    cache.Commit();
    state.InputName.clear();
    ClearProgress(progress);
    ConsoleLine("     Solved GGS Database (" + input.Name + "): " + std::to_string(positions) +
                " positions");
    total += positions;
  }
  const TSolveCounts& counts = stage.Counts();
  ClearProgress(progress);
  ConsoleLine(std::to_string(total) + " positions of shard " + shard + ": " +
              std::to_string(counts.Solved) + " solved, " + std::to_string(counts.Cached) +
              " found in the solve cache");
  return result;
}

}  // namespace wthorize
