#include "othello/replay_board.h"

#include <bit>

namespace wthorize {

namespace {

// What a square code means to the bitboards: the bit of a playing square, or one of these two.
constexpr uint8_t FrameCode = 64;  // one of the 14 frame cells between 11 and 88
constexpr uint8_t OffCode = 65;    // below 11 or above 88, where PlayMove changes nothing

constexpr std::array<uint8_t, 256> MakeSquareBits() {
  std::array<uint8_t, 256> bits{};
  for (unsigned code = 0; code < bits.size(); ++code) {
    if (IsPlayingSquare(code))
      bits[code] = static_cast<uint8_t>(8 * (code / 10 - 1) + code % 10 - 1);
    else
      bits[code] = code >= FirstWalkCell && code <= LastWalkCell ? FrameCode : OffCode;
  }
  return bits;
}

constexpr std::array<uint8_t, 256> SquareBits = MakeSquareBits();

constexpr unsigned SquareOfBit(unsigned bit) { return 10 * (bit / 8 + 1) + bit % 8 + 1; }

// A byte swap: the board mirrored top to bottom, row 1 for row 8.
constexpr uint64_t MirrorRows(uint64_t x) {
  x = (x >> 8 & 0x00FF00FF00FF00FFu) | (x & 0x00FF00FF00FF00FFu) << 8;
  x = (x >> 16 & 0x0000FFFF0000FFFFu) | (x & 0x0000FFFF0000FFFFu) << 16;
  return x >> 32 | x << 32;
}

// The squares beyond a square in each of the eight directions. A ray is cheapest to scan where
// the bit index grows along it (its nearest square is its lowest bit), so the three rays toward
// row 1 are kept mirrored top to bottom, where they grow too; only the ray toward column a is
// scanned from its highest bit.
struct TRays {
  std::array<uint64_t, 4> Rising;   // steps +1, +7, +8, +9
  std::array<uint64_t, 3> Falling;  // steps -7, -8, -9, mirrored
  uint64_t Left;                    // step -1
};

constexpr std::array<TRays, 64> MakeRays() {
  constexpr int rowSteps[8] = {0, 1, 1, 1, -1, -1, -1, 0};
  constexpr int columnSteps[8] = {1, -1, 0, 1, 1, 0, -1, -1};
  std::array<TRays, 64> rays{};
  for (unsigned bit = 0; bit < 64; ++bit)
    for (unsigned d = 0; d < 8; ++d) {
      uint64_t ray = 0;
      for (int r = int(bit / 8) + rowSteps[d], c = int(bit % 8) + columnSteps[d];
           r >= 0 && r < 8 && c >= 0 && c < 8; r += rowSteps[d], c += columnSteps[d])
        ray |= uint64_t{1} << (8 * r + c);
      if (d < 4)
        rays[bit].Rising[d] = ray;
      else if (d < 7)
        rays[bit].Falling[d - 4] = MirrorRows(ray);
      else
        rays[bit].Left = ray;
    }
  return rays;
}

constexpr std::array<TRays, 64> Rays = MakeRays();

// The `other` discs flipped along a rising ray: the run up to the ray's nearest square that
// `other` does not hold, when that square holds an `own` disc.
uint64_t RisingFlips(uint64_t ray, uint64_t own, uint64_t other) {
  const uint64_t stops = ray & ~other;
  const uint64_t end = stops & (0 - stops) & own;
  return (end - static_cast<uint64_t>(end != 0)) & ray;  // the ray before end; nothing without it
}

// The `other` discs that a disc on `bit` brackets against `own` discs. Like PlayMove it never
// looks at the square itself. Written without branches: which lines flip is unpredictable.
uint64_t Flips(unsigned bit, uint64_t own, uint64_t other) {
  const TRays& rays = Rays[bit];
  const uint64_t ownMirrored = MirrorRows(own), otherMirrored = MirrorRows(other);
  uint64_t rising = 0, falling = 0;
  for (uint64_t ray : rays.Rising) rising |= RisingFlips(ray, own, other);
  for (uint64_t ray : rays.Falling) falling |= RisingFlips(ray, ownMirrored, otherMirrored);
  // Toward column a the nearest stop is the highest. Bit 0 added spares the scan a test for
  // zero; it matters only when it lies on the ray, and then it holds `other`, not `own`.
  const uint64_t left = rays.Left;
  const uint64_t leftStops = (left & ~other) | 1;
  const uint64_t leftEnd = (uint64_t{1} << (63 ^ std::countl_zero(leftStops))) & own & left;
  return rising | MirrorRows(falling) | (left & (0 - (leftEnd << 1)));
}

// The squares reached one step past a run of `run` discs that starts next to an `own` disc,
// along +shift and -shift. Six steps cover the longest run on a line of eight squares.
uint64_t RunEnds(uint64_t own, uint64_t run, unsigned shift) {
  uint64_t up = run & (own << shift), down = run & (own >> shift);
  for (int step = 0; step < 5; ++step) {
    up |= run & (up << shift);
    down |= run & (down >> shift);
  }
  return (up << shift) | (down >> shift);
}

// The empty squares on which `own` brackets at least one line of `other` discs. Runs along a
// row or a diagonal leave out columns a and h, so no shift carries a run across the board's
// edge into the next row.
uint64_t LegalMoves(uint64_t own, uint64_t other) {
  const uint64_t inner = other & 0x7E7E7E7E7E7E7E7Eu;
  const uint64_t ends = RunEnds(own, inner, 1) | RunEnds(own, other, 8) | RunEnds(own, inner, 7) |
                        RunEnds(own, inner, 9);
  return ends & ~(own | other);
}

// The bits of `bytes` at bit 0 of each byte, gathered into 8 bits (byte i gives bit i).
uint64_t GatherByteBits(uint64_t bytes) { return (bytes * 0x0102040810204080u) >> 56; }

// Reads the position into bitboards; false when it is not expressible by them: a frame cell
// that is not Border, or a playing square holding anything but Empty, Black or White.
bool ReadDiscs(const TBoard& cells, std::array<uint64_t, 2>& discs) {
  constexpr uint64_t ByteOnes = 0x0101010101010101u;
  int frame = 0;  // non-zero once a frame cell holds something other than Border
  for (unsigned i = 0; i < 10; ++i) frame |= (cells[i] ^ Border) | (cells[90 + i] ^ Border);
  uint64_t odd = 0, black = 0, white = 0;
  for (unsigned row = 1; row <= 8; ++row) {
    frame |= (cells[10 * row] ^ Border) | (cells[10 * row + 9] ^ Border);
    uint64_t bytes = 0;
    for (unsigned column = 0; column < 8; ++column)
      bytes |= uint64_t{cells[10 * row + 1 + column]} << (8 * column);
    const uint64_t low = bytes & ByteOnes, high = (bytes >> 1) & ByteOnes;
    odd |= (bytes & ~(3 * ByteOnes)) | (low & high);  // Border, or a code above it
    black |= GatherByteBits(low & ~high) << (8 * (row - 1));
    white |= GatherByteBits(high & ~low) << (8 * (row - 1));
  }
  discs = {black, white};
  return frame == 0 && odd == 0;
}

TBoard CellsOf(const std::array<uint64_t, 2>& discs) {
  TBoard cells = BorderBoard();
  for (unsigned bit = 0; bit < 64; ++bit)
    cells[SquareOfBit(bit)] =
        static_cast<TCell>((discs[0] >> bit & 1) * Black | (discs[1] >> bit & 1) * White);
  return cells;
}

// The rare moves: kept out of line so that the bitboard move stays a small leaf function.
[[gnu::noinline]] void PlayOnCells(TReplayBoard& board, TCell mover, TSquare square) {
  if (!board.OnCells) {
    board.Cells = CellsOf(board.Discs);
    board.OnCells = true;
  }
  PlayMove(board.Cells, mover, Opponent(mover), square);
}

// The standard start as bitboards, read off the cells once at compile time.
constexpr std::array<uint64_t, 2> StandardDiscs = [] {
  std::array<uint64_t, 2> discs{};
  for (unsigned code = 0; code < StandardStart.size(); ++code)
    if (IsPlayingSquare(code) && StandardStart[code] != Empty)
      discs[StandardStart[code] == Black ? 0 : 1] |= uint64_t{1} << SquareBits[code];
  return discs;
}();
static_assert(StandardDiscs[0] == (uint64_t{1} << 35 | uint64_t{1} << 28) &&
              StandardDiscs[1] == (uint64_t{1} << 27 | uint64_t{1} << 36));

}  // namespace

void StartReplay(TReplayBoard& board, const TBoard& start) {
  // Nearly every game starts from the standard position.
  if (start == StandardStart) {
    board.Discs = StandardDiscs;
    board.OnCells = false;
    return;
  }
  board.OnCells = !ReadDiscs(start, board.Discs);
  if (board.OnCells) board.Cells = start;
}

void ReplayMove(TReplayBoard& board, TSide mover, TSquare square) {
  const unsigned bit = SquareBits[square];
  if (bit < 64 && !board.OnCells) [[likely]] {
    const unsigned side = static_cast<unsigned>(mover) - 1u;
    const uint64_t own = board.Discs[side], other = board.Discs[side ^ 1];
    const uint64_t flips = Flips(bit, own, other);
    // A move that brackets nothing places no disc, whatever the square held.
    const uint64_t changed = flips | static_cast<uint64_t>(flips != 0) << bit;
    board.Discs[side] = own | changed;
    board.Discs[side ^ 1] = other & ~changed;
    return;
  }
  // PlayMove leaves the board alone for codes outside 11..88; so does the replay, on either side.
  if (bit != OffCode) PlayOnCells(board, CellOf(mover), square);
}

int32_t ReplayCountMoves(const TReplayBoard& board, TSide side) {
  if (board.OnCells) return CountMoves(board.Cells, CellOf(side));
  const unsigned own = static_cast<unsigned>(side) - 1u;
  return std::popcount(LegalMoves(board.Discs[own], board.Discs[own ^ 1]));
}

int32_t ReplayCountBlack(const TReplayBoard& board) {
  return board.OnCells ? CountBlack(board.Cells) : std::popcount(board.Discs[0]);
}

TBoard ReplayPosition(const TReplayBoard& board) {
  return board.OnCells ? board.Cells : CellsOf(board.Discs);
}

}  // namespace wthorize
