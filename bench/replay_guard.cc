// replay_guard: the converter's cost per move against a plain loop of the same moves, in one run.
//
//   replay_guard [--bound RATIO] [--rounds N] CONVERTER DIRECTORY
//
// DIRECTORY holds the *.ggf files of complete games (and nothing the converter must not
// overwrite). Round after round, interleaved, the converter runs there with "-j 1" (its CPU time
// counts, from wait4) and the same games' moves, read once beforehand, are played by a plain
// loop with the 10x10 reference rules (PlayMove) and the end found by CountMoves. The fastest
// round of each counts. The converter is measured as built, because how its flip loop is
// compiled depends on what link-time inlining puts around it: a slip there (a table byte stored
// as 4 bytes and reloaded as 8, which stalls every flip) makes the whole run 1.4 times as slow.
// The plain loop depends on none of the replay's code, both are timed in CPU time and share the
// machine's load, so the ratio moves with the converter's code alone. Prints both costs a move and
// the ratio; exits with 1 when the ratio passes the bound.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ggf/game_text.h"
#include "ggf/scan.h"
#include "othello/board.h"

namespace {

using namespace wthorize;

// Measured on the 15-core build machine (gcc 12, Release with link-time optimisation, bench/run's
// file of 20,000 games), busy with other builds: 0.72-0.73 with the flip loop as it should be,
// 0.95-0.96 with the stalled table load (0.57-0.78 and 0.95-0.97 when the plain loop was timed by
// the wall clock). The bound lies between. Since the replay was split for solving, ReplayMove
// was a function of its own and the ratio 0.75-0.79, the planted stall making no difference;
// with NextGameRead flattened the flip loop is in place again: 0.70-0.75 (0.72-0.77 without, in
// turns on a busy machine), the stall 0.94-0.95.
constexpr double DefaultBound = 0.85;

struct TPlainGame {
  std::vector<TSquare> Squares;  // passes left out, as the replay stores them
  std::vector<TSide> Movers;
};

volatile uint64_t Sink;  // keeps the work of the plain loop from being dropped

// The plain loop: every move on the 10x10 board, then the end test.
void PlayPlain(const std::vector<TPlainGame>& games) {
  uint64_t total = 0;
  for (const TPlainGame& game : games) {
    TBoard board = StandardStart;
    for (size_t i = 0; i < game.Squares.size(); ++i) {
      const TCell mover = CellOf(game.Movers[i]);
      PlayMove(board, mover, Opponent(mover), game.Squares[i]);
    }
    const bool over = CountMoves(board, Black) == 0 && CountMoves(board, White) == 0;
    total += static_cast<uint64_t>(CountBlack(board)) + over;
  }
  Sink = total;
}

// The complete games of one file, as the plain loop plays them.
void ReadGames(const std::string& path, std::vector<TPlainGame>& games) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  TGameRead read;
  while (std::getline(file, line)) {
    TGameCutter cutter{std::string_view(line)};
    while (NextGameRead(cutter, 1, read)) {
      if (read.Kind != TGameKind::Standard || !read.Replay.Complete) continue;
      TPlainGame game;
      TBoard board = StandardStart;
      TSide mover = TSide::Black;
      for (unsigned m = 0; m < read.Game.MoveCount; ++m) {
        // A side that cannot move passes; the stored moves leave passes out.
        if (CountMoves(board, CellOf(mover)) == 0) mover = OtherSide(mover);
        game.Squares.push_back(read.Game.Moves[m]);
        game.Movers.push_back(mover);
        PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), read.Game.Moves[m]);
        mover = OtherSide(mover);
      }
      games.push_back(std::move(game));
    }
  }
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One run of the converter in `directory`: its CPU seconds, or a negative value when it failed.
double RunConverter(const char* converter, const char* directory) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || chdir(directory) != 0) _exit(126);
    execl(converter, converter, "-j", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  double bound = DefaultBound;
  int rounds = 7;
  int first = 1;
  for (; first + 1 < argc; first += 2) {
    const std::string_view arg = argv[first];
    if (arg == "--bound")
      bound = std::atof(argv[first + 1]);
    else if (arg == "--rounds")
      rounds = std::max(1, std::atoi(argv[first + 1]));
    else
      break;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: replay_guard [--bound RATIO] [--rounds N] CONVERTER DIRECTORY\n");
    return 2;
  }
  const char* converter = argv[first];
  const char* directory = argv[first + 1];
  std::vector<TPlainGame> games;
  if (DIR* dir = opendir(directory)) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ggf") == 0)
        ReadGames(std::string(directory) + "/" + name, games);
    }
    closedir(dir);
  }
  uint64_t moves = 0;
  for (const TPlainGame& game : games) moves += game.Squares.size();
  if (moves == 0) {
    std::fprintf(stderr, "replay_guard: no complete game in %s\n", directory);
    return 1;
  }
  double converted = 1e300, plain = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const double cpu = RunConverter(converter, directory);
    if (cpu < 0) {
      std::fprintf(stderr, "replay_guard: the converter failed in %s\n", directory);
      return 1;
    }
    converted = std::min(converted, cpu);
    // CPU time on both sides: a busy machine's waits for a processor count in neither.
    const double start = ThreadSeconds();
    PlayPlain(games);
    plain = std::min(plain, ThreadSeconds() - start);
  }
  const double ratio = converted / plain;
  const double perMove = 1e9 / static_cast<double>(moves);
  std::printf(
      "Replay guard: %zu games, %llu moves, best of %d: the converter (-j 1) %.1f ns a "
      "move, the plain loop %.1f ns a move, ratio %.3f (bound %.2f)\n",
      games.size(), static_cast<unsigned long long>(moves), rounds, converted * perMove,
      plain * perMove, ratio, bound);
  if (ratio > bound) {
    std::fprintf(stderr,
                 "replay_guard: FAILED: the converter costs %.3f times the plain loop a move, more "
                 "than the bound %.2f: its replay has become slower (look at the code of the flip "
                 "loop where it is inlined first)\n",
                 ratio, bound);
    return 1;
  }
  return 0;
}
