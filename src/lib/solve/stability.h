// Discs that can never be flipped again, for the solver's cut-offs: a sound, incomplete set.
#pragma once

#include <array>
#include <cstdint>

namespace wthorize::solve {

// In a namespace of each translation unit's own: the search is compiled twice, once for the
// processors with AVX2 (search_avx2.cc), and each build must keep its own copies.
namespace {

// The 15 diagonals of each direction, as masks; along a1-h8 (step 9) and along h1-a8 (step 7).
struct TDiagonals {
  std::array<uint64_t, 15> Rising;
  std::array<uint64_t, 15> Falling;
};

constexpr TDiagonals MakeDiagonals() {
  TDiagonals diagonals{};
  for (int bit = 0; bit < 64; ++bit) {
    const int row = bit / 8, column = bit % 8;
    diagonals.Rising[row - column + 7] |= uint64_t{1} << bit;
    diagonals.Falling[row + column] |= uint64_t{1} << bit;
  }
  return diagonals;
}

inline constexpr TDiagonals Diagonals = MakeDiagonals();

inline constexpr uint64_t BoardEdge = 0xFF818181818181FFu;
inline constexpr uint64_t EdgeColumns = 0x8181818181818181u;
inline constexpr uint64_t EdgeRows = 0xFF000000000000FFu;

// The squares of the lines in each of the four directions that have no empty square: no move
// can ever land on them, so no disc is flipped along them.
struct TFullLines {
  uint64_t Rows, Columns, Rising, Falling;
};

inline TFullLines FullLines(uint64_t occupied) {
  TFullLines full{};
  uint64_t x = occupied & occupied >> 1;
  x &= x >> 2;
  x &= x >> 4;
  full.Rows = (x & 0x0101010101010101u) * 0xFF;
  x = occupied & occupied >> 8;
  x &= x >> 16;
  x &= x >> 32;
  full.Columns = (x & 0xFF) * 0x0101010101010101u;
  for (int i = 0; i < 15; ++i) {
    const uint64_t rising = Diagonals.Rising[i], falling = Diagonals.Falling[i];
    full.Rising |= (occupied & rising) == rising ? rising : 0;
    full.Falling |= (occupied & falling) == falling ? falling : 0;
  }
  return full;
}

// The discs of `own` that no sequence of moves can flip. A disc is taken in when, along each of
// the four directions, its line is full, or it lies on the edge that ends the line, or a
// neighbour on the line is already taken in: a run that held it would have to hold that
// neighbour too, back to one that cannot be bracketed at all.
inline uint64_t StableDiscs(uint64_t own, uint64_t other) {
  const TFullLines full = FullLines(own | other);
  const uint64_t rows = full.Rows | EdgeColumns, columns = full.Columns | EdgeRows;
  const uint64_t rising = full.Rising | BoardEdge, falling = full.Falling | BoardEdge;
  uint64_t stable = 0;
  for (;;) {
    const uint64_t next = own & (rows | stable << 1 | stable >> 1) &
                          (columns | stable << 8 | stable >> 8) &
                          (rising | stable << 9 | stable >> 9) &
                          (falling | stable << 7 | stable >> 7);
    if (next == stable) return stable;
    stable = next;
  }
}

}  // namespace

}  // namespace wthorize::solve
