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

namespace {

std::string ShardText(const TRunOptions& options) {
  return std::to_string(options.Shard + 1) + " of " + std::to_string(options.Shards);
}

void StartSolveProgress(TConversionState& state, TProgress& progress,
                        const std::vector<TInput>& inputs) {
  StartProgressLine(progress, TotalBytes(inputs));
  StartProgressPass(progress, "solving", 0);
  progress.Solving = true;
  progress.SolveStart = progress.Start;
  state.Progress = &progress;
}

// The game's position at the depth, when it is of the shard: into the stage. Unreadable moves
// are met as in a conversion: the same games fail the run, or with KeepGoing are passed over.
// Returns whether the game gave a position.
bool AddPositionOf(TConversionState& state, TSolvingStage& stage, const TGameRead& game) {
  const TRunOptions& options = *state.Options;
  TakeScannedGame(state, game);
  if (game.Kind != TGameKind::Standard || game.Replay.Unreadable || !game.Replay.Complete)
    return false;
  const TGameScores scores = ScoresOfGame(game, options.TheoreticalDepth);
  if (!scores.Solvable ||
      ShardOf(CanonicalKey(scores.Position), options.Shards) != options.Shard)
    return false;
  try {
    stage.AddPosition(scores.Position);
  } catch (RunFailure& failure) {
    failure.OfEffects = true;  // the solve cache's, not the input's
    throw;
  }
  return true;
}

// Reads `input`, its positions into the stage; with KeepGoing an input that fails is passed
// over, the positions read before the failure solved. Returns the input's positions.
uint64_t ReadPositions(TConversionState& state, TSolvingStage& stage, TParallelScan& scan,
                       const TInput& input, TRunResult& result) {
  const TRunOptions& options = *state.Options;
  uint64_t positions = 0;
  const TGameSink sink = [&](const TGameRead& game) {
    positions += AddPositionOf(state, stage, game);
  };
  try {
    TInputStream stream = input.Memory ? OpenMemorySource(input)
                                       : OpenInputStream(input.Name, ScanWhere, input.Compression);
    if (state.Progress) stream.CountBytesReadIn(&state.Progress->FileBytes);
    scan.Scan(stream, sink);
    CloseInputStream(stream, ScanWhere);
  } catch (RunFailure& failure) {
    AnnotateInputFailure(failure, input.Name);
    if (!options.KeepGoing || !IsInputFailure(failure)) throw;
    ReportPassedOverInput(state.Progress, input.Name, failure);
    ++result.InputsPassedOver;
  }
  return positions;
}

}  // namespace

TRunResult RunSolveOnly(const TInputLister& list, const TRunOptions& options) {
  TRunResult result;
  TSolveCache cache(options.SolveCache, TCacheAccess::ReadWrite);
  ConsoleLine("Solving the positions at " + std::to_string(options.TheoreticalDepth) +
              " empty squares of shard " + ShardText(options) + " into " + options.SolveCache);
  TConversionState state;
  state.Options = &options;
  const std::vector<TInput> inputs = list();
  TProgress progress;
  const TProgressClearing clearing(progress);
  if (options.Progress) StartSolveProgress(state, progress, inputs);
  TSolvingStage stage(options.Jobs, &cache, state.Progress, {});
  TParallelScan scan(options.Jobs);  // the scan's workers, for every input
  uint64_t total = 0;
  for (const TInput& input : inputs) {
    state.InputName = input.Name;
    progress.File = input.Name;
    const uint64_t positions = ReadPositions(state, stage, scan, input, result);
    FinishProgressFile(progress);
    state.InputName.clear();
    total += positions;
    // The input's line once its positions are solved; the next inputs are read meanwhile.
    stage.AddStep([&progress, name = input.Name, positions] {
      ClearProgress(progress);
      ConsoleLine("     Solved GGS Database (" + name + "): " + std::to_string(positions) +
                  " positions");
    });
  }
  stage.Drain();
  cache.Commit();
  const TSolveCounts& counts = stage.Counts();
  ClearProgress(progress);
  ConsoleLine(std::to_string(total) + " positions of shard " + ShardText(options) + ": " +
              std::to_string(counts.Solved) + " solved, " + std::to_string(counts.Cached) +
              " found in the solve cache");
  return result;
}

}  // namespace wthorize
