#include "othello/replay_board.h"

#include <bit>
#include <cstring>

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

// Flips go line by line. Each of the four lines through a square (its row, its column and its
// two diagonals) is read as one byte, bit i for the line's square in column i (for the column:
// in row i), and two tables do the rest: the squares that can close a run on either side of the
// square, and the run between the square and the closing discs. Lines shorter than eight squares
// read as zero beyond their ends, which closes nothing, so the same tables serve every line.

// Per position on a line (0..7) and per byte of a line, at 256 * position + byte.
struct TLineTables {
  // For the `other` discs of a line: the first square on each side of the position that `other`
  // does not hold. Only there can an `own` disc close a run.
  std::array<uint8_t, 8 * 256> Closers;
  // For the closing `own` discs (the Closers bits they hold): the squares in between.
  std::array<uint8_t, 8 * 256> Runs;
};

constexpr TLineTables MakeLineTables() {
  TLineTables tables{};
  for (unsigned at = 0; at < 8; ++at) {
    for (unsigned line = 0; line < 256; ++line) {
      unsigned closers = 0, run = 0;
      for (int step : {1, -1}) {
        int k = int(at) + step;
        while (k >= 0 && k < 8 && (line >> k & 1)) k += step;
        if (k >= 0 && k < 8) closers |= 1u << k;
        // The run up to the nearest `line` square on this side, when there is one.
        k = int(at) + step;
        unsigned between = 0;
        while (k >= 0 && k < 8 && !(line >> k & 1)) between |= 1u << k, k += step;
        if (k >= 0 && k < 8) run |= between;
      }
      tables.Closers[256 * at + line] = static_cast<uint8_t>(closers);
      tables.Runs[256 * at + line] = static_cast<uint8_t>(run);
    }
  }
  return tables;
}

constexpr TLineTables LineTables = MakeLineTables();

// What the flips rely on: a closer is never the position itself, at most one lies on each side,
// and a run never holds the position or a line's end squares (see TLine::Spread).
constexpr bool LineTablesHold() {
  for (unsigned at = 0; at < 8; ++at)
    for (unsigned line = 0; line < 256; ++line) {
      const unsigned closers = LineTables.Closers[256 * at + line];
      const unsigned above = closers >> at, below = closers & ((1u << at) - 1);
      if ((above & 1) || (above & (above - 1)) || (below & (below - 1))) return false;
      if (LineTables.Runs[256 * at + line] & (0x81u | 1u << at)) return false;
    }
  return true;
}
static_assert(LineTablesHold());

// One line through a square, and how to read it as a byte and write a byte back:
// byte = ((x & Mask) * Gather) >> 56, x = (byte * Spread) & Mask.
struct TLine {
  uint64_t Mask;
  uint64_t Gather;
  uint64_t Spread;
  // 256 times the square's position on the line (its column, or its row for a column): where
  // the line's part of the line tables starts.
  uint64_t Tables;
};

// The lines through one square: row, column, diagonal along a1-h8, diagonal along h1-a8.
struct TSquareLines {
  std::array<TLine, 4> Lines;
  uint64_t Bit;  // the square itself
};

constexpr uint64_t ByteOnes = 0x0101010101010101u;
constexpr uint64_t ColumnA = ByteOnes;                      // a1, a2, ..., a8
constexpr uint64_t MainDiagonal = 0x8040201008040201u;      // a1, b2, ..., h8
constexpr uint64_t MainAntiDiagonal = 0x0102040810204080u;  // h1, g2, ..., a8
// Bit 8 * i + c times bit 56 - 7 * i - c lands on bit 56 + i; every other product lands
// below bit 56 or above bit 63, each on a bit of its own, so nothing carries.
constexpr uint64_t GatherColumnA = 0x0102040810204080u;
// Bit i times bit 7 * i + c lands on bit 8 * i + c. For i in 1..6 no other product lands on the
// column (i + 7 * j = 8 * k only for j = i) and no two products share a bit.
constexpr uint64_t SpreadColumnA = 0x0002040810204081u;

constexpr uint64_t Shifted(uint64_t x, int by) { return by >= 0 ? x << by : x >> -by; }

constexpr std::array<TSquareLines, 64> MakeSquareLines() {
  std::array<TSquareLines, 64> squares{};
  for (unsigned bit = 0; bit < 64; ++bit) {
    const unsigned row = bit / 8, column = bit % 8;
    TSquareLines& s = squares[bit];
    s.Lines[0] = {uint64_t{0xFF} << 8 * row, uint64_t{1} << (56 - 8 * row), uint64_t{1} << 8 * row,
                  256 * column};
    s.Lines[1] = {ColumnA << column, GatherColumnA >> column, SpreadColumnA << column, 256 * row};
    // A diagonal holds at most one square a column, so the sum of its rows is their union.
    s.Lines[2] = {Shifted(MainDiagonal, 8 * (int(row) - int(column))), ByteOnes, ByteOnes,
                  256 * column};
    s.Lines[3] = {Shifted(MainAntiDiagonal, 8 * (int(row) + int(column) - 7)), ByteOnes, ByteOnes,
                  256 * column};
    s.Bit = uint64_t{1} << bit;
  }
  return squares;
}

constexpr std::array<TSquareLines, 64> SquareLines = MakeSquareLines();

constexpr unsigned LineByte(const TLine& line, uint64_t x) {
  return static_cast<unsigned>(((x & line.Mask) * line.Gather) >> 56);
}

constexpr uint64_t LineOfByte(const TLine& line, unsigned byte) {
  return (byte * line.Spread) & line.Mask;
}

// Every line is the squares from the square in its direction and the opposite one, its bits in
// order; a byte read from a board is the board's bits on the line; and a byte without the end
// bits is written back to exactly its squares.
// Checked a row of squares at a time, each within the compilers' step limits for constants.
constexpr bool SquareLinesHold(unsigned row) {
  constexpr int RowSteps[4] = {0, 1, 1, 1}, ColumnSteps[4] = {1, 0, 1, -1};
  for (unsigned bit = 8 * row; bit < 8 * row + 8; ++bit) {
    const TSquareLines& s = SquareLines[bit];
    for (unsigned l = 0; l < 4; ++l) {
      const TLine& line = s.Lines[l];
      // The squares of the line, by position.
      uint64_t squares[8] = {};
      for (int step = -7; step <= 7; ++step) {
        const int r = int(bit / 8) + step * RowSteps[l], c = int(bit % 8) + step * ColumnSteps[l];
        if (r < 0 || r > 7 || c < 0 || c > 7) continue;
        squares[l == 1 ? r : c] = uint64_t{1} << (8 * r + c);
      }
      uint64_t mask = 0;
      unsigned positions = 0;  // the positions the line has
      for (unsigned at = 0; at < 8; ++at)
        if (squares[at]) mask |= squares[at], positions |= 1u << at;
      if (line.Mask != mask || line.Tables % 256 != 0 || line.Tables > 7 * 256 ||
          squares[line.Tables / 256] != s.Bit || s.Bit != uint64_t{1} << bit)
        return false;
      // The squares of every byte, each from a byte with one bit less.
      uint64_t board[256] = {};
      for (unsigned byte = 1; byte < 256; ++byte)
        board[byte] = board[byte & (byte - 1)] | squares[std::countr_zero(byte)];
      for (unsigned byte = 0; byte < 256; ++byte) {
        const uint64_t x = board[byte];
        const unsigned present = byte & positions;
        if (LineByte(line, x) != present || LineByte(line, ~x) != (positions & ~present))
          return false;
        if ((byte & 0x81u) == 0 && LineOfByte(line, present) != x) return false;
      }
    }
  }
  return true;
}
static_assert(SquareLinesHold(0) && SquareLinesHold(1));
static_assert(SquareLinesHold(2) && SquareLinesHold(3));
static_assert(SquareLinesHold(4) && SquareLinesHold(5));
static_assert(SquareLinesHold(6) && SquareLinesHold(7));

// The `other` discs that a disc on `bit` brackets against `own` discs. Like PlayMove it never
// looks at the square itself. Written without branches: which lines flip is unpredictable.
uint64_t Flips(unsigned bit, uint64_t own, uint64_t other) {
  uint64_t flips = 0;
  for (const TLine& line : SquareLines[bit].Lines) {
    // All in 64 bits: with a 32-bit `&`, link-time inlining kept the table byte on the stack as
    // 4 bytes and reloaded it as 8, a failed store forward at every flip.
    const uint64_t closers = LineTables.Closers[line.Tables + LineByte(line, other)];
    const uint64_t closed = closers & uint64_t{LineByte(line, own)};
    flips |= LineOfByte(line, LineTables.Runs[line.Tables + closed]);
  }
  return flips;
}

// The squares one step past a run of `run` discs that starts next to an `own` disc, along
// +shift and -shift. The run grows by one step, one step more, then twice by two steps (a run
// of two squares moving as one): six squares, the longest run on a line of eight.
uint64_t RunEnds(uint64_t own, uint64_t run, unsigned shift) {
  uint64_t up = run & (own << shift), down = run & (own >> shift);
  up |= run & (up << shift);
  down |= run & (down >> shift);
  const uint64_t pairsUp = run & (run << shift), pairsDown = pairsUp >> shift;
  const unsigned twice = 2 * shift;
  up |= pairsUp & (up << twice);
  down |= pairsDown & (down >> twice);
  up |= pairsUp & (up << twice);
  down |= pairsDown & (down >> twice);
  return (up << shift) | (down >> shift);
}

// The empty squares on which `own` brackets at least one line of `other` discs. Runs along a
// row or a diagonal leave out columns a and h, so no shift carries a run across the board's
// edge into the next row. A full board, as most games end, has none.
uint64_t LegalMoves(uint64_t own, uint64_t other) {
  const uint64_t empty = ~(own | other);
  if (empty == 0) return 0;
  const uint64_t inner = other & 0x7E7E7E7E7E7E7E7Eu;
  const uint64_t ends = RunEnds(own, inner, 1) | RunEnds(own, other, 8) | RunEnds(own, inner, 7) |
                        RunEnds(own, inner, 9);
  return ends & empty;
}

// The bits of `bytes` at bit 0 of each byte, gathered into 8 bits (byte i gives bit i).
uint64_t GatherByteBits(uint64_t bytes) { return (bytes * 0x0102040810204080u) >> 56; }

// Reads the position into bitboards; false when it is not expressible by them: a frame cell
// that is not Border, or a playing square holding anything but Empty, Black or White.
bool ReadDiscs(const TBoard& cells, std::array<uint64_t, 2>& discs) {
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
  // One memcmp: the element-wise compare of std::array is not turned into one for enum cells.
  if (std::memcmp(start.data(), StandardStart.data(), StandardStart.size()) == 0) {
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
    const uint64_t changed = flips | (flips != 0 ? SquareLines[bit].Bit : 0);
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
