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
#include "ggf/conversion.h"
#include "ggf/game_info.h"
#include "ggf/game_reading.h"
#include "ggf/scan.h"
#include "io/files.h"
#include "othello/board.h"
#include "othello/replay_board.h"
#include "wthor/player_table.h"

namespace {

constexpr uint64_t Seed = 20020103;

struct TPosition {
  TBoard Board;  // before the move
  TCell Mover;
  TSquare Square;
};

const std::vector<TRandomGame>& RandomGames() {
  static const std::vector<TRandomGame> games = [] {
    std::vector<TRandomGame> all(1000);
    TRng rng(Seed);
    for (TRandomGame& game : all) PlayRandomGame(rng, StartBoard(), Black, game);
    return all;
  }();
  return games;
}

// Every move of the random games, with the position it is played on.
const std::vector<TPosition>& Positions() {
  static const std::vector<TPosition> positions = [] {
    std::vector<TPosition> all;
    for (const TRandomGame& game : RandomGames()) {
      TBoard board = StartBoard();
      for (int32_t i = 0; i < game.PlyCount; ++i) {
        const TPly& ply = game.Plies[static_cast<size_t>(i)];
        if (ply.Square == PassSquare) continue;
        all.push_back({board, ply.Colour, ply.Square});
        PlayMove(board, ply.Colour, Opponent(ply.Colour), ply.Square);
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
    PlayMove(board, p.Mover, Opponent(p.Mover), p.Square);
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
    benchmark::DoNotOptimize(CountMoves(positions[i].Board, positions[i].Mover));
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
  const std::vector<TRandomGame>& games = RandomGames();
  const TBoard start = StartBoard();
  size_t i = 0;
  for (auto _ : state) {
    const TRandomGame& game = games[i];
    TBoard board = start;
    TCell mover = Black;
    for (int32_t k = 0; k < game.PlyCount; ++k) {
      const TPly& ply = game.Plies[static_cast<size_t>(k)];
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
  const std::vector<TRandomGame>& games = RandomGames();
  const TBoard start = StartBoard();
  size_t i = 0;
  for (auto _ : state) {
    const TRandomGame& game = games[i];
    TReplayBoard board;
    StartReplay(board, start);
    TCell mover = Black;
    for (int32_t k = 0; k < game.PlyCount; ++k) {
      const TPly& ply = game.Plies[static_cast<size_t>(k)];
      if (ply.Square != PassSquare) ReplayMove(board, mover, ply.Square);
      mover = Opponent(mover);
    }
    const bool complete =
        ReplayCountMoves(board, mover) == 0 && ReplayCountMoves(board, Opponent(mover)) == 0;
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
  const TBoard start = StartBoard();
  size_t i = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    TGameInfo game;
    benchmark::DoNotOptimize(ReplayMoves(texts[i], start, Black, game));
    benchmark::DoNotOptimize(game);
    bytes += static_cast<int64_t>(texts[i].size());
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
  state.SetLabel("game texts");
}
BENCHMARK(BM_ReplayMoves);

// ScanGgfText over an in-memory archive of 10,000 games of the default mix (2,000 players).
struct TScanFixture {
  std::string Bytes;
  int64_t Games = 0;
  std::string Database;
  TConversion Conversion;

  TScanFixture() {
    TCorpusOptions options;
    options.Seed = Seed;
    options.Games = 10000;
    const TPlayerPool pool = MakePlayerPool(Seed, 2000);
    TCorpusStats stats;
    for (int64_t i = 0; i < options.Games; ++i) AppendGame(options, pool, i, Bytes, stats);
    Games = stats.Games;
    AddPlayer(Conversion.Players, "???");
    Conversion.Database = MemoryOutputFile(&Database);
    ScanGgfText(Conversion, Bytes, true);  // the names are met once, as in a real run
  }
};

TScanFixture& ScanFixture() {
  static TScanFixture fixture;
  return fixture;
}

void BM_ScanGgfText(benchmark::State& state) {
  TScanFixture& fixture = ScanFixture();
  const bool analyse = state.range(0) != 0;
  for (auto _ : state) {
    fixture.Database.clear();
    benchmark::DoNotOptimize(ScanGgfText(fixture.Conversion, fixture.Bytes, analyse));
  }
  state.SetItemsProcessed(state.iterations() * fixture.Games);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.Bytes.size()));
  state.SetLabel(analyse ? "analysis pass, games" : "export pass, games");
}
BENCHMARK(BM_ScanGgfText)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// FindPlayer on a table of 70,000 names: names present (a quarter in another letter case) and
// names absent.
struct TPlayerFixture {
  PlayerTable Table;
  std::vector<std::string> Present;
  std::vector<std::string> Absent;

  TPlayerFixture() {
    const TPlayerPool pool = MakePlayerPool(Seed, 70000);
    AddPlayer(Table, "???");
    for (const std::string& name : pool.Names) AddPlayer(Table, name);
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
    benchmark::DoNotOptimize(FindPlayer(fixture.Table, names[i]));
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) != 0 ? "70,000 names, present" : "70,000 names, absent");
}
BENCHMARK(BM_FindPlayer)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
