// bench_micro: Google Benchmark micro-benchmarks of the converter's inner loops.
//
// The positions, games and names come from the corpus generator (bench/corpus.h) with fixed
// seeds, so every run measures the same work. Items are moves, positions, games or look-ups as
// each benchmark's name says; the scans also report bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "game/game_info.h"
#include "ggf/game_reading.h"
#include "ggf/replay.h"
#include "ggf/scan.h"
#include "io/files.h"
#include "io/input_stream.h"
#include "io/memory_sink.h"
#include "othello/board.h"
#include "othello/replay_board.h"
#include "run/conversion.h"
#include "support/console_capture.h"
#include "wthor/player_table.h"

namespace {

using namespace wthorize;

constexpr uint64_t Seed = 20020103;

struct TPosition {
  TBoard Board;  // before the move
  TSide Mover;
  TSquare Square;
};

const std::vector<TPlayedGame>& RandomGames() {
  static const std::vector<TPlayedGame> games = [] {
    std::vector<TPlayedGame> all;
    TRng rng(Seed);
    for (int i = 0; i < 1000; ++i) all.push_back(PlayRandomGame(rng, StandardStart, TSide::Black));
    return all;
  }();
  return games;
}

// Every move of the random games, with the position it is played on.
const std::vector<TPosition>& Positions() {
  static const std::vector<TPosition> positions = [] {
    std::vector<TPosition> all;
    for (const TPlayedGame& game : RandomGames()) {
      TBoard board = StandardStart;
      for (const TPly& ply : game.Plies) {
        if (ply.Square == PassSquare) continue;
        all.push_back({board, ply.Mover, ply.Square});
        PlayMove(board, CellOf(ply.Mover), CellOf(OtherSide(ply.Mover)), ply.Square);
      }
    }
    return all;
  }();
  return positions;
}

const std::vector<TReplayBoard>& ReplayPositions() {
  static const std::vector<TReplayBoard> boards = [] {
    std::vector<TReplayBoard> all(Positions().size());
    for (size_t i = 0; i < all.size(); ++i) StartReplay(all[i], Positions()[i].Board);
    return all;
  }();
  return boards;
}

// The text of `count` games (between "(;" and ";)") of a corpus of complete standard games.
std::vector<std::string> GameTexts(size_t count) {
  TCorpusOptions options;
  options.Seed = Seed;
  options.Games = static_cast<int64_t>(count);
  options.CompletePercent = 100;
  options.IncompletePercent = 0;
  const TPlayerPool pool = MakePlayerPool(Seed, 200);
  std::vector<std::string> texts;
  TCorpusStats stats;
  for (size_t i = 0; i < count; ++i) {
    std::string line;
    AppendGame(options, pool, static_cast<int64_t>(i), line, stats);
    texts.push_back(line.substr(2, line.size() - 5));  // "(;" ... ";)\n"
  }
  return texts;
}

void BM_PlayMove(benchmark::State& state) {
  const std::vector<TPosition>& positions = Positions();
  size_t i = 0;
  for (auto _ : state) {
    const TPosition& p = positions[i];
    TBoard board = p.Board;
    PlayMove(board, CellOf(p.Mover), CellOf(OtherSide(p.Mover)), p.Square);
    benchmark::DoNotOptimize(board);
    if (++i == positions.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("reference 10x10, moves");
}
BENCHMARK(BM_PlayMove);

void BM_ReplayMove(benchmark::State& state) {
  const std::vector<TPosition>& positions = Positions();
  const std::vector<TReplayBoard>& boards = ReplayPositions();
  size_t i = 0;
  for (auto _ : state) {
    TReplayBoard board = boards[i];
    ReplayMove(board, positions[i].Mover, positions[i].Square);
    benchmark::DoNotOptimize(board);
    if (++i == positions.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("replay board, moves");
}
BENCHMARK(BM_ReplayMove);

void BM_CountMoves(benchmark::State& state) {
  const std::vector<TPosition>& positions = Positions();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CountMoves(positions[i].Board, CellOf(positions[i].Mover)));
    if (++i == positions.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("reference 10x10, positions");
}
BENCHMARK(BM_CountMoves);

void BM_ReplayCountMoves(benchmark::State& state) {
  const std::vector<TPosition>& positions = Positions();
  const std::vector<TReplayBoard>& boards = ReplayPositions();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReplayCountMoves(boards[i], positions[i].Mover));
    if (++i == positions.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("replay board, positions");
}
BENCHMARK(BM_ReplayCountMoves);

// A whole game from a stored move list: the moves, the end test for both sides, the disc count.
void BM_ReferenceGame(benchmark::State& state) {
  const std::vector<TPlayedGame>& games = RandomGames();
  size_t i = 0;
  for (auto _ : state) {
    const TPlayedGame& game = games[i];
    TBoard board = StandardStart;
    TCell mover = Black;
    for (const TPly& ply : game.Plies) {
      if (ply.Square != PassSquare) PlayMove(board, mover, Opponent(mover), ply.Square);
      mover = Opponent(mover);
    }
    const bool complete = CountMoves(board, mover) == 0 && CountMoves(board, Opponent(mover)) == 0;
    benchmark::DoNotOptimize(complete ? CountBlack(board) : -1);
    if (++i == games.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("reference 10x10, games");
}
BENCHMARK(BM_ReferenceGame);

void BM_ReplayBoardGame(benchmark::State& state) {
  const std::vector<TPlayedGame>& games = RandomGames();
  size_t i = 0;
  for (auto _ : state) {
    const TPlayedGame& game = games[i];
    TReplayBoard board;
    StartReplay(board, StandardStart);
    TSide mover = TSide::Black;
    for (const TPly& ply : game.Plies) {
      if (ply.Square != PassSquare) ReplayMove(board, mover, ply.Square);
      mover = OtherSide(mover);
    }
    const bool complete =
        ReplayCountMoves(board, mover) == 0 && ReplayCountMoves(board, OtherSide(mover)) == 0;
    benchmark::DoNotOptimize(complete ? ReplayCountBlack(board) : -1);
    if (++i == games.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("replay board, games");
}
BENCHMARK(BM_ReplayBoardGame);

// The game reader's replay of a game text: move tags found, parsed, played, end judged.
void BM_ReplayMoves(benchmark::State& state) {
  static const std::vector<std::string> texts = GameTexts(1000);
  size_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    TGameInfo game;
    benchmark::DoNotOptimize(ReplayMoves(texts[i], StandardStart, TSide::Black, game));
    benchmark::DoNotOptimize(game);
    bytes += static_cast<int64_t>(texts[i].size());
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
  state.SetLabel("game texts");
}
BENCHMARK(BM_ReplayMoves);

// An in-memory archive of 10,000 games of the default mix (2,000 players).
struct TArchive {
  std::string Bytes;
  int64_t Games = 0;

  TArchive() {
    TCorpusOptions options;
    options.Seed = Seed;
    options.Games = 10000;
    const TPlayerPool pool = MakePlayerPool(Seed, 2000);
    TCorpusStats stats;
    for (int64_t i = 0; i < options.Games; ++i) AppendGame(options, pool, i, Bytes, stats);
    Games = stats.Games;
  }
};

const TArchive& Archive() {
  static const TArchive archive;
  return archive;
}

// The whole conversion run over the archive in memory: both passes, both files, the report.
void BM_RunConversion(benchmark::State& state) {
  const TArchive& archive = Archive();
  const std::vector<TInput> inputs = {MemoryInput("archive.ggf", archive.Bytes, {InputBlockSize})};
  for (auto _ : state) {
    TMemorySink database, players;
    TConsoleCapture console;
    RunConversion(inputs, {&database, &players});
    benchmark::DoNotOptimize(database.Bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * archive.Games);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(archive.Bytes.size()));
  state.SetLabel("the whole run, games");
}
BENCHMARK(BM_RunConversion)->Unit(benchmark::kMillisecond);

// The read of the archive, with the run's effects of each game (TakeGame), the names already
// met as when a later file meets the players of an earlier one; or the games read alone.
void BM_ScanGgfInput(benchmark::State& state) {
  const TArchive& archive = Archive();
  const bool effects = state.range(0) != 0;
  TMemorySink database;
  TConversionState run;
  run.Database = &database;
  const TGameSink take = [&](const TGameRead& game) { TakeGame(run, game); };
  TInputStream first = MemoryInputStream(archive.Bytes, {InputBlockSize});
  ScanGgfInput(first, take);
  const TGameSink sink = effects ? take : [](const TGameRead&) {};
  TConsoleCapture console;
  for (auto _ : state) {
    database.Clear();
    console.Text.clear();
    TInputStream input = MemoryInputStream(archive.Bytes, {InputBlockSize});
    benchmark::DoNotOptimize(ScanGgfInput(input, sink));
  }
  state.SetItemsProcessed(state.iterations() * archive.Games);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(archive.Bytes.size()));
  state.SetLabel(effects ? "read with the effects, games" : "read alone, games");
}
BENCHMARK(BM_ScanGgfInput)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// PlayerTable::Find on a table of 70,000 names: names present (a quarter in another letter case) and
// names absent.
struct TPlayerFixture {
  PlayerTable Table;
  std::vector<std::string> Present;
  std::vector<std::string> Absent;

  TPlayerFixture() {
    const TPlayerPool pool = MakePlayerPool(Seed, 70000);
    for (const std::string& name : pool.Names) Table.Register(name);
    TRng rng(Seed);
    for (int i = 0; i < 8192; ++i) {
      std::string name = pool.Names[rng.Below(static_cast<uint32_t>(pool.Names.size()))];
      if (rng.Below(4) == 0)
        for (char& c : name)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      Absent.push_back(name + "#");  // '#' is in no pool name
      Present.push_back(std::move(name));
    }
  }
};

void BM_FindPlayer(benchmark::State& state) {
  static const TPlayerFixture fixture;
  const std::vector<std::string>& names = state.range(0) != 0 ? fixture.Present : fixture.Absent;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fixture.Table.Find(names[i]));
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) != 0 ? "70,000 names, present" : "70,000 names, absent");
}
BENCHMARK(BM_FindPlayer)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
