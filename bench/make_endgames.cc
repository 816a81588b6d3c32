// make_endgames --empties N --count K [--seed S]: K endgame positions of N empty squares, one a
// line in wthor-solve's form, each from a random legal game (the benchmark corpus's player)
// stopped when N squares were left empty. Game i depends only on the seed and i; games that end
// with more empty squares are skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corpus.h"
#include "othello/types.h"

namespace {

using namespace wthorize;

int Usage() {
  std::fprintf(stderr, "usage: make_endgames --empties N --count K [--seed S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long empties = 0, count = 0;
  unsigned long long seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--empties") == 0)
      empties = std::strtol(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--count") == 0)
      count = std::strtol(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--seed") == 0)
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    else
      return Usage();
  }
  if (argc % 2 == 0 || empties < 1 || empties > 59 || count < 1) return Usage();
  long written = 0;
  for (uint64_t game = 0; written < count; ++game) {
    TRng rng(seed * 0x100000001b3u + game);
    const TPlayedGame played = PlayRandomGame(
        StandardStart, TSide::Black,
        [&](size_t n) { return rng.Below(static_cast<uint32_t>(n)); }, int32_t(60 - empties));
    if (played.Moves != 60 - empties) continue;
    const TSide mover = played.Plies.empty() || played.Plies.back().Mover == TSide::White
                            ? TSide::Black
                            : TSide::White;
    std::string line;
    for (int row = 1; row <= 8; ++row)
      for (int column = 1; column <= 8; ++column) {
        const TCell cell = played.Final[SquareAt(row, column)];
        line += cell == Black ? 'X' : cell == White ? 'O' : '-';
      }
    std::printf("%s %c ; seed %llu game %llu, %ld empties\n", line.c_str(),
                mover == TSide::Black ? 'X' : 'O', seed, static_cast<unsigned long long>(game),
                empties);
    ++written;
  }
  return 0;
}
