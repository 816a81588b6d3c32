// make_corpus: writes synthetic GGS archives for the benchmark, deterministic from a seed.
//
//   make_corpus [--games N] [--players N] [--seed S] [--files K] [--out DIR] [--threads T]
//               [--long-line-no-close BYTES] [--open-repeated BYTES] [--long-game BYTES]
//
// --games writes N games, one per line, into K files games_000.ggf, games_001.ggf, ... of DIR:
// about 75% standard games played to the end (some ending with empty squares, some with passes),
// 15% resigned or lost on time, 10% of other board types (TY 8r, s8r18, 10). The pathological
// options each write one single-line file of exactly BYTES bytes (counting its LF):
// long_line_no_close.ggf, open_repeated.ggf, long_game.ggf. Without any option 1000 games are
// written; with a pathological option only what is asked for.
//
// Prints a summary as key=value lines; "complete" is the number of games the converter is
// expected to export. The output does not depend on --threads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corpus.h"

namespace {

using namespace wthorize;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "make_corpus: %s\n", message.c_str());
  std::exit(2);
}

void WriteAll(int fd, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write " + name + ": " + std::strerror(errno));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void WriteFile(const std::string& name, std::string_view bytes) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("cannot create " + name + ": " + std::strerror(errno));
  WriteAll(fd, bytes, name);
  if (close(fd) != 0) Fail("cannot close " + name + ": " + std::strerror(errno));
}

int64_t Number(const char* text, const char* option) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0)
    Fail(std::string("bad value for ") + option + ": " + text);
  return value;
}

std::string FileName(const std::string& dir, int64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "games_%03lld.ggf", static_cast<long long>(index));
  return dir + "/" + name;
}

// Games [first, last) on `threads` threads, in blocks, written in order to `fd`.
void WriteGames(const TCorpusOptions& options, const TPlayerPool& pool, int64_t first, int64_t last,
                int threads, int fd, const std::string& name, TCorpusStats& total) {
  constexpr int64_t Block = 4096;
  std::vector<std::string> buffers(static_cast<size_t>(threads));
  std::vector<TCorpusStats> stats(static_cast<size_t>(threads));
  for (int64_t round = first; round < last; round += Block * threads) {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      const int64_t begin = round + Block * t;
      const int64_t end = std::min(last, begin + Block);
      std::string& out = buffers[static_cast<size_t>(t)];
      out.clear();
      if (begin >= end) continue;
      workers.emplace_back([&options, &pool, &out, &stats, t, begin, end] {
        for (int64_t i = begin; i < end; ++i)
          AppendGame(options, pool, i, out, stats[static_cast<size_t>(t)]);
      });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::string& out : buffers) WriteAll(fd, out, name);
  }
  for (const TCorpusStats& s : stats) total.Add(s);
}

}  // namespace

int main(int argc, char** argv) {
  TCorpusOptions options;
  int64_t games = -1;
  int64_t players = 2000;
  int64_t files = 1;
  int64_t longLine = -1, openRepeated = -1, longGame = -1;
  int64_t threads =
      std::min<int64_t>(16, std::max<unsigned>(1, std::thread::hardware_concurrency()));
  std::string out = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::printf(
          "usage: make_corpus [--games N] [--players N] [--seed S] [--files K] [--out DIR]\n"
          "                   [--threads T] [--long-line-no-close BYTES]\n"
          "                   [--open-repeated BYTES] [--long-game BYTES]\n");
      return 0;
    }
    if (i + 1 >= argc) Fail("missing value after " + std::string(option));
    const char* value = argv[++i];
    if (option == "--games")
      games = Number(value, argv[i - 1]);
    else if (option == "--players")
      players = Number(value, argv[i - 1]);
    else if (option == "--seed")
      options.Seed = static_cast<uint64_t>(Number(value, argv[i - 1]));
    else if (option == "--files")
      files = Number(value, argv[i - 1]);
    else if (option == "--threads")
      threads = Number(value, argv[i - 1]);
    else if (option == "--out")
      out = value;
    else if (option == "--long-line-no-close")
      longLine = Number(value, argv[i - 1]);
    else if (option == "--open-repeated")
      openRepeated = Number(value, argv[i - 1]);
    else if (option == "--long-game")
      longGame = Number(value, argv[i - 1]);
    else
      Fail("unknown option " + std::string(option) + " (see --help)");
  }
  const bool pathological = longLine >= 0 || openRepeated >= 0 || longGame >= 0;
  if (games < 0) games = pathological ? 0 : 1000;
  if (players < 1 || players > 10000000) Fail("--players must be 1 to 10000000");
  if (files < 1) Fail("--files must be at least 1");
  if (threads < 1) threads = 1;
  options.Games = games;
  if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST)
    Fail("cannot create " + out + ": " + std::strerror(errno));

  const TPlayerPool pool = MakePlayerPool(options.Seed, static_cast<int32_t>(players));
  TCorpusStats total;
  total.PlayersSeen.resize(pool.Names.size());
  if (games > 0) {
    for (int64_t f = 0; f < files; ++f) {
      const std::string name = FileName(out, f);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) Fail("cannot create " + name + ": " + std::strerror(errno));
      WriteGames(options, pool, games * f / files, games * (f + 1) / files,
                 static_cast<int>(threads), fd, name, total);
      if (close(fd) != 0) Fail("cannot close " + name + ": " + std::strerror(errno));
    }
  }
  int64_t extraBytes = 0;
  if (longLine >= 0) {
    const std::string line =
        LongLineWithoutClose(options.Seed, pool, static_cast<size_t>(longLine));
    WriteFile(out + "/long_line_no_close.ggf", line);
    extraBytes += static_cast<int64_t>(line.size());
  }
  if (openRepeated >= 0) {
    const std::string line = RepeatedOpenLine(static_cast<size_t>(openRepeated));
    WriteFile(out + "/open_repeated.ggf", line);
    extraBytes += static_cast<int64_t>(line.size());
  }
  if (longGame >= 0) {
    const std::string line = LongGameLine(options.Seed, pool, static_cast<size_t>(longGame));
    WriteFile(out + "/long_game.ggf", line);
    extraBytes += static_cast<int64_t>(line.size());
    ++total.Games;
    ++total.Complete;
  }
  int64_t seen = 0;
  for (bool b : total.PlayersSeen) seen += b;
  std::printf("games=%lld\ncomplete=%lld\nincomplete=%lld\nnonstandard=%lld\n",
              static_cast<long long>(total.Games), static_cast<long long>(total.Complete),
              static_cast<long long>(total.Incomplete), static_cast<long long>(total.NonStandard));
  std::printf("complete_with_passes=%lld\ncomplete_with_empties=%lld\ncase_variants=%lld\n",
              static_cast<long long>(total.WithPasses),
              static_cast<long long>(total.EndedWithEmpties),
              static_cast<long long>(total.CaseVariants));
  std::printf("players=%lld\nplayers_seen=%lld\nbytes=%lld\n", static_cast<long long>(players),
              static_cast<long long>(seen), static_cast<long long>(total.Bytes + extraBytes));
  return 0;
}
