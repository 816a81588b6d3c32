// replay_guard: the converter's cost per move against a plain loop of the same moves, in one run.
//
//   replay_guard [--bound RATIO] [--rounds N] [--attempts N] CONVERTER IO_FLOOR DIRECTORY
//
// DIRECTORY holds the *.ggf files of complete games; the guard makes two folders in it, "once"
// with a link to each file and "four" with four links to each, and runs the converter there (so
// nothing of DIRECTORY itself is overwritten). Round after round, interleaved, the converter runs
// in both with "-j 1" (its CPU time counts, from wait4), and so does the floor (IO_FLOOR, built
// from bench/io_floor.cc, with --blocks --once: the same reads, as many records written, nothing
// looked at);
// the same games' moves, read once beforehand, are played by a plain loop with the 10x10
// reference rules (PlayMove) and the end found by CountMoves. The fastest round of each counts.
// The converter's cost of the games is the difference between the two folders over the three
// extra copies, less the floor's difference: what a run costs whatever it reads (starting the
// process, loading its libraries, touching its buffers for the first time, creating and syncing
// the outputs) cancels, and so does the kernel's work of reading and writing. Those differ from
// machine to machine far more than the work a game takes: on a fresh virtual machine they once
// made a sound converter look 1.4 times as slow.
//
// The converter is measured as built, because how its flip loop is compiled depends on what
// link-time inlining puts around it: a slip there (a table byte stored as 4 bytes and reloaded
// as 8, which stalls every flip) makes the whole run 1.4 times as slow. The plain loop depends on
// none of the replay's code, both are timed in CPU time and share the machine's load, so the
// ratio moves with the converter's code alone. Prints both costs a move and the ratio. A ratio
// past the bound is measured again, up to --attempts times in all (3 by default): a slip fails
// every attempt, a disturbance of the machine seldom does. Exits with 1 when every attempt
// passed the bound.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
// file of 20,000 games, the floor subtracted), idle and with every core busy alike: 0.36 with
// the flip loop as it should be, 0.58 with the stalled table load planted. The bound lies
// midway. (The first form of this guard timed one whole run against the plain loop: 0.60-0.63
// for a sound build here, but 0.86 for the same build on a fresh machine, whose runs cost more
// whatever they read.)
constexpr double DefaultBound = 0.47;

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

// One run of `argv` (a program and its arguments) in `directory`, its output thrown away: its
// CPU seconds, or a negative value when it failed.
double RunIn(const std::string& directory, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || chdir(directory.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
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

// `folder` made afresh in `directory`, with `copies` links to each of `files` (absolute paths).
std::string LinkFolder(const std::string& directory, const char* folder,
                       const std::vector<std::string>& files, int copies) {
  const std::string path = directory + "/" + folder;
  if (DIR* old = opendir(path.c_str())) {
    while (const dirent* entry = readdir(old))
      if (entry->d_name[0] != '.') unlinkat(dirfd(old), entry->d_name, 0);
    closedir(old);
    rmdir(path.c_str());
  }
  if (mkdir(path.c_str(), 0755) != 0) return {};
  for (size_t f = 0; f < files.size(); ++f)
    for (int c = 0; c < copies; ++c) {
      const std::string link = path + "/g" + std::to_string(f) + "_" + std::to_string(c) + ".ggf";
      if (symlink(files[f].c_str(), link.c_str()) != 0) return {};
    }
  return path;
}

// What is timed: the converter, and the floor that reads the same files and writes as many
// records, over the games once and four times.
struct TPrograms {
  std::vector<std::string> Converter;
  std::vector<std::string> FloorOnce, FloorFour;
};

// The fastest round of each, in CPU seconds.
struct TMeasure {
  double Once = 1e300, Four = 1e300, FloorOnce = 1e300, FloorFour = 1e300, Plain = 1e300;
  // The converter's cost of one copy of the games, beyond what a run costs whatever it reads
  // and beyond the floor's reading and writing.
  double Games() const { return ((Four - Once) - (FloorFour - FloorOnce)) / 3; }
};

// `rounds` rounds in turn; false when a run failed.
bool Measure(const TPrograms& programs, const std::string& once, const std::string& four,
             const std::vector<TPlainGame>& games, int rounds, TMeasure& best) {
  for (int r = 0; r < rounds; ++r) {
    const double one = RunIn(once, programs.Converter);
    const double more = RunIn(four, programs.Converter);
    if (one < 0 || more < 0) return false;
    best.Once = std::min(best.Once, one);
    best.Four = std::min(best.Four, more);
    const double floorOne = RunIn(once, programs.FloorOnce);
    const double floorMore = RunIn(four, programs.FloorFour);
    if (floorOne < 0 || floorMore < 0) return false;
    best.FloorOnce = std::min(best.FloorOnce, floorOne);
    best.FloorFour = std::min(best.FloorFour, floorMore);
    // CPU time on both sides: a busy machine's waits for a processor count in neither.
    const double start = ThreadSeconds();
    PlayPlain(games);
    best.Plain = std::min(best.Plain, ThreadSeconds() - start);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double bound = DefaultBound;
  int rounds = 7, attempts = 3;
  int first = 1;
  for (; first + 1 < argc; first += 2) {
    const std::string_view arg = argv[first];
    if (arg == "--bound")
      bound = std::atof(argv[first + 1]);
    else if (arg == "--rounds")
      rounds = std::max(1, std::atoi(argv[first + 1]));
    else if (arg == "--attempts")
      attempts = std::max(1, std::atoi(argv[first + 1]));
    else
      break;
  }
  if (argc - first != 3) {
    std::fprintf(stderr,
                 "usage: replay_guard [--bound RATIO] [--rounds N] [--attempts N] CONVERTER "
                 "IO_FLOOR DIRECTORY\n");
    return 2;
  }
  // Absolute paths: the runs start in other directories.
  std::string paths[3];
  for (int i = 0; i < 3; ++i) {
    char* resolved = realpath(argv[first + i], nullptr);
    if (resolved == nullptr) {
      std::fprintf(stderr, "replay_guard: %s: not found\n", argv[first + i]);
      return 1;
    }
    paths[i] = resolved;
    std::free(resolved);
  }
  const std::string& directory = paths[2];
  std::vector<std::string> files;
  std::vector<TPlainGame> games;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ggf") == 0) {
        files.push_back(directory + "/" + name);
        ReadGames(files.back(), games);
      }
    }
    closedir(dir);
  }
  uint64_t moves = 0;
  for (const TPlainGame& game : games) moves += game.Squares.size();
  if (moves == 0) {
    std::fprintf(stderr, "replay_guard: no complete game in %s\n", directory.c_str());
    return 1;
  }
  const std::string once = LinkFolder(directory, "once", files, 1);
  const std::string four = LinkFolder(directory, "four", files, 4);
  if (once.empty() || four.empty()) {
    std::fprintf(stderr, "replay_guard: cannot make the folders of links in %s\n",
                 directory.c_str());
    return 1;
  }
  TPrograms programs;
  programs.Converter = {paths[0], "-j", "1"};
  // The floor as the converter works: every input read once, the records in blocks.
  const std::string& floor = paths[1];
  programs.FloorOnce = {floor, "--blocks", "--once", std::to_string(games.size())};
  programs.FloorFour = {floor, "--blocks", "--once", std::to_string(4 * games.size())};
  const double perMove = 1e9 / static_cast<double>(moves);
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    TMeasure best;
    if (!Measure(programs, once, four, games, rounds, best)) {
      std::fprintf(stderr, "replay_guard: a run of the converter or the floor failed in %s\n",
                   directory.c_str());
      return 1;
    }
    const double ratio = best.Games() / best.Plain;
    std::printf(
        "Replay guard: %zu games, %llu moves, best of %d: the converter (-j 1) %.1f ns a move "
        "(runs over them once and four times %.1f and %.1f ms, the floor's %.1f and %.1f ms), "
        "the plain loop %.1f ns a move, ratio %.3f (bound %.2f)\n",
        games.size(), static_cast<unsigned long long>(moves), rounds, best.Games() * perMove,
        best.Once * 1e3, best.Four * 1e3, best.FloorOnce * 1e3, best.FloorFour * 1e3,
        best.Plain * perMove, ratio, bound);
    std::fflush(stdout);
    if (ratio <= bound) return 0;
  }
  std::fprintf(stderr,
               "replay_guard: FAILED: in each of %d attempts the converter cost more than %.2f "
               "times the plain loop a move: its replay has become slower (look at the code of "
               "the flip loop where it is inlined first)\n",
               attempts, bound);
  return 1;
}
