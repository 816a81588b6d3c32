/*
 * Builds text lines of random Othello games by appending to a string the caller owns. A game goes
 * through player choice, header, result, start position and moves, and each "[" value is closed by
 * whichever tag follows, so these steps have to run in this order. The helpers share one TRng
 * passed by reference, so adding, removing or reordering a draw changes the rest of that game.
 * Counts are gathered in a TCorpusStats along the way, and its PlayersSeen must have been sized
 * before a header is written.
 */
#include "corpus.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "othello/board.h"

namespace wthorize {

namespace {

constexpr uint64_t PoolSalt = 0x706c61796572730aull;  // the pool's stream, apart from the games

// Whether `mover` brackets a line of `other` discs from `square` on a board of row stride
// `Stride` whose frame holds Border (12 for the 10x10 games, which the converter passes over).
template <int Stride>
bool Brackets(const TCell* cells, int square, TCell mover, TCell other) {
  // Four directions and then their opposites, as offsets in a one-dimensional array of rows.
  constexpr int Steps[8] = {1,  Stride,  Stride - 1,  Stride + 1,
                            -1, -Stride, -Stride + 1, -Stride - 1};
  for (int d : Steps) {
    int p = square + d;
    // A direction counts only if the nearest cell holds an opposing disc; a disc of the mover's
    // own next to the square brackets nothing.
    if (cells[p] != other) continue;
    // The walk needs no bounds check: the frame's Border differs from `other`, so it stops there
    // at the latest.
    p += d;
    while (cells[p] == other) p += d;
    if (cells[p] == mover) return true;
  }
  return false;
}

// Plays a random legal move of `mover` among the `count` squares of `empties` (each Empty);
// returns the index of the square played, or -1 when `mover` has none. A partial shuffle that
// stops at the first legal square picks every legal square with the same chance.
template <int Stride>
int PickLegal(TRng& rng, const TCell* cells, uint8_t* empties, int count, TCell mover) {
  const TCell other = Opponent(mover);
  for (int k = 0; k < count; ++k) {
    // Squares before k are already rejected, so the draw covers k..count-1: with count 5 and k 2,
    // Below(3) gives j in 2..4.
    const int j = k + static_cast<int>(rng.Below(static_cast<uint32_t>(count - k)));
    std::swap(empties[k], empties[j]);
    if (Brackets<Stride>(cells, empties[k], mover, other)) return k;
  }
  // Reached only after each of the squares was tested, or at once when count is 0.
  return -1;
}

// Digits are produced lowest first into the buffer and copied out backwards. `width` is a minimum:
// 7 with width 2 gives "07", while 123 stays "123". The do loop makes 0 print as "0", and 24
// places are enough for the 20 digits of the largest uint64_t.
void AppendNumber(std::string& out, uint64_t value, int width = 1) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

// `hundredths` as a decimal with two places: 120 -> "1.20", -250 -> "-2.50".
void AppendFixed(std::string& out, int64_t hundredths) {
  // The sign is written before the division, because -50 / 100 is 0 and would lose it; this way
  // -50 gives "-0.50".
  if (hundredths < 0) {
    out += '-';
    hundredths = -hundredths;
  }
  AppendNumber(out, static_cast<uint64_t>(hundredths / 100));
  out += '.';
  AppendNumber(out, static_cast<uint64_t>(hundredths % 100), 2);
}

// GGS writes results as a signed disc difference with three places: "+14.000", "-6.000".
void AppendResult(std::string& out, int difference, std::string_view suffix) {
  out += "RE[";
  // A draw takes the plus sign: "+0.000".
  out += difference < 0 ? '-' : '+';
  AppendNumber(out, static_cast<uint64_t>(difference < 0 ? -difference : difference));
  out += ".000";
  // The suffix stays inside the brackets, as in "RE[-6.000:r]".
  out += suffix;
  out += ']';
}

void AppendSquare(std::string& out, int row, int column) {
  // Rows and columns count from 1, so column 1 is 'a'; row 10 of the large board takes two digits,
  // as in "j10".
  out += static_cast<char>('a' + column - 1);
  AppendNumber(out, static_cast<uint64_t>(row));
}

// How one game writes its move texts: GGS's "f5//1.20", with an evaluation "d6/-2.50/0.31",
// bare "c3", or a mixture; and its spelling of a pass.
struct TMoveStyle {
  // 0 writes the square and a last number, 1 adds the evaluation between the slashes, 2 writes the
  // bare square, and 3 draws one of these anew for each move.
  uint32_t Kind;
  std::string_view Pass;
};

TMoveStyle RandomMoveStyle(TRng& rng) {
  static constexpr std::string_view Passes[] = {"pass", "PA", "pa", "PASS", "pass//0.00"};
  // Initializers in braces are evaluated from left to right, so Kind is drawn before Pass; the
  // order of draws is fixed.
  return {rng.Below(4), Passes[rng.Below(5)]};
}

// "]B[" or "]W[" and the move text, without the closing "]" (the next tag, or the game's end,
// writes it).
void AppendPly(std::string& out, TRng& rng, const TMoveStyle& style, TCell colour, int row,
               int column, bool pass) {
  // The leading "]" closes the value before it, so callers leave the BO value open for the first
  // ply.
  out += colour == Black ? "]B[" : "]W[";
  if (pass) {
    out += style.Pass;
    return;
  }
  AppendSquare(out, row, column);
  const uint32_t kind = style.Kind == 3 ? rng.Below(3) : style.Kind;
  if (kind == 2) return;
  out += '/';
  // 0..6400 less 3200 gives evaluations from "-32.00" to "32.00".
  if (kind == 1) AppendFixed(out, static_cast<int64_t>(rng.Below(6401)) - 3200);
  out += '/';
  // One move in eight on average may take up to 29.99; the others stay at 2.99 or less.
  AppendFixed(out, rng.Below(8) == 0 ? rng.Below(3000) : rng.Below(300));
}

void AppendPly(std::string& out, TRng& rng, const TMoveStyle& style, const TPly& ply) {
  const bool pass = ply.Square == PassSquare;
  // A pass has no row or column, so it is tested before the square is split. Square 56 gives row 5
  // and column 6, written "f5".
  AppendPly(out, rng, style, CellOf(ply.Mover), pass ? 0 : ply.Square / 10,
            pass ? 0 : ply.Square % 10, pass);
}

// "PB[...]" and the like, written in another letter case now and then.
void AppendName(std::string& out, TRng& rng, std::string_view tag, const std::string& name,
                uint32_t variantPercent, TCorpusStats& stats) {
  out += tag;
  out += '[';
  // At zero percent nothing is drawn from `rng`, so going from 0 to another share also changes the
  // draws that follow in the game.
  if (variantPercent == 0 || !rng.Percent(variantPercent)) {
    out += name;
  } else {
    std::string variant = name;
    // 0 makes the name all lower case, 1 all upper case, and 2 upper case for the first character
    // only.
    const uint32_t kind = rng.Below(3);
    for (size_t i = 0; i < variant.size(); ++i) {
      char& c = variant[i];
      const bool upper = kind == 0 ? false : kind == 1 ? true : i == 0;
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (variant == name) {  // already in that case: flip the first letter instead
      for (char& c : variant) {
        if (c >= 'a' && c <= 'z') {
          c = static_cast<char>(c - 32);
          break;
        }
        if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c + 32);
          break;
        }
      }
    }
    // A name without letters cannot change, so the comparison keeps it out of the count.
    if (variant != name) ++stats.CaseVariants;
    out += variant;
  }
  out += ']';
}

uint32_t PickPlayer(TRng& rng, uint32_t count) {
  if (rng.Below(2) == 0) return rng.Below(count);
  const double u = rng.Unit();  // a few players play most games
  return std::min(count - 1, static_cast<uint32_t>(u * u * u * count));
}

// The two players of game `index`. When there are enough games, every player of the pool plays
// in at least one: the coverage games, spread evenly over the corpus, take the pool two by two.
void PickPlayers(const TCorpusOptions& options, const TPlayerPool& pool, int64_t index, TRng& rng,
                 uint32_t& black, uint32_t& white) {
  const uint32_t count = static_cast<uint32_t>(pool.Names.size());
  const int64_t pairs = (count + 1) / 2;
  const int64_t games = options.Games;
  // `count` is no valid index and stands for "not chosen yet"; the test further down relies on it.
  black = count;
  if (games >= pairs && count >= 2) {
    // Coverage pair j belongs to game j * games / pairs, rounded down. j is computed here by
    // rounding up and then checked by going back. With 10 games and 3 pairs the coverage games are
    // 0, 3 and 6: index 3 gives j = 1 and 1 * 10 / 3 = 3, a match, while index 4 gives j = 2,
    // whose game is 6. No state is carried from game to game.
    const int64_t j = (index * pairs + games - 1) / games;
    if (j < pairs && j * games / pairs == index) {
      black = pool.Order[static_cast<size_t>(2 * j)];
      // In a pool of odd size the last pair has one player left, who meets the first of the order:
      // with 5 names, Order[4] plays Order[0].
      white = static_cast<size_t>(2 * j + 1) < count ? pool.Order[static_cast<size_t>(2 * j + 1)]
                                                     : pool.Order[0];
    }
  }
  if (black == count) {
    black = PickPlayer(rng, count);
    // Draws again until the players differ; a pool of one name ends the loop at once, with that
    // name on both sides.
    do white = PickPlayer(rng, count);
    while (white == black && count > 1);
  }
  if (rng.Below(2) == 0) std::swap(black, white);
}

void AppendHeader(std::string& out, TRng& rng, const TPlayerPool& pool, uint32_t black,
                  uint32_t white, uint32_t variantPercent, TCorpusStats& stats) {
  static constexpr std::string_view Clocks[] = {"05:00//02:00", "15:00//00:00", "01:00//00:00",
                                                "30:00//05:00", "10:00//01:00"};
  out += "(;GM[Othello]PC[GGS/os]DT[2002.";
  AppendNumber(out, 1 + rng.Below(12), 2);
  out += '.';
  // Days stop at 28, so the date exists in each month.
  AppendNumber(out, 1 + rng.Below(28), 2);
  out += '_';
  AppendNumber(out, rng.Below(24), 2);
  out += ':';
  AppendNumber(out, rng.Below(60), 2);
  out += ':';
  AppendNumber(out, rng.Below(60), 2);
  out += ".GMT]";
  AppendName(out, rng, "PB", pool.Names[black], variantPercent, stats);
  AppendName(out, rng, "PW", pool.Names[white], variantPercent, stats);
  out += "RB[";
  // Ratings run from 1000.00 to 2699.99.
  AppendFixed(out, 100000 + rng.Below(170000));
  out += "]RW[";
  AppendFixed(out, 100000 + rng.Below(170000));
  out += "]TI[";
  out += Clocks[rng.Below(5)];
  out += ']';
  // Indexes without growing the vector, so callers size PlayersSeen to the pool first.
  stats.PlayersSeen[black] = true;
  stats.PlayersSeen[white] = true;
}

// A random game on the 10x10 board, written as "TY[10]" with its result, "BO" and moves.
void AppendTenByTen(std::string& out, TRng& rng) {
  // Ten columns and a frame cell on either side; the highest playing cell is 12 * 10 + 10 = 130,
  // which fits the uint8_t entries of `empties`.
  constexpr int Stride = 12;
  constexpr int Steps[8] = {1,  Stride,  Stride - 1,  Stride + 1,
                            -1, -Stride, -Stride + 1, -Stride - 1};
  auto centre = [](int row, int column) {
    return (row == 5 || row == 6) && (column == 5 || column == 6);
  };
  std::array<TCell, Stride * Stride> cells;
  cells.fill(Border);
  std::array<uint8_t, 100> empties;
  int count = 0;
  for (int row = 1; row <= 10; ++row)
    for (int column = 1; column <= 10; ++column) {
      const size_t cell = static_cast<size_t>(Stride * row + column);
      // The centre starts with White on 5,5 and 6,6 and Black on the other two squares.
      cells[cell] = !centre(row, column) ? Empty : row == column ? White : Black;
      if (cells[cell] == Empty) empties[static_cast<size_t>(count++)] = static_cast<uint8_t>(cell);
    }
  // The moves are collected apart because the result stands before them in the line and is known
  // only when the game is over.
  std::string moves;
  const TMoveStyle style = RandomMoveStyle(rng);
  TCell mover = Black;
  bool passed = false;
  for (;;) {
    const int k = PickLegal<Stride>(rng, cells.data(), empties.data(), count, mover);
    if (k < 0) {
      // The second pass in a row ends the game without being written; the first is already in
      // `moves` and is cut off after the loop, from its opening "]".
      if (passed) break;
      passed = true;
      AppendPly(moves, rng, style, mover, 0, 0, true);
    } else {
      passed = false;
      const int square = empties[static_cast<size_t>(k)];
      // The last empty square fills the gap; the order of `empties` does not matter, since
      // PickLegal shuffles as it goes.
      empties[static_cast<size_t>(k)] = empties[static_cast<size_t>(--count)];
      const TCell other = Opponent(mover);
      for (int d : Steps) {
        int p = square + d;
        while (cells[static_cast<size_t>(p)] == other) p += d;
        // The first walk only finds what ends the run. An Empty or Border cell means nothing is
        // flipped; otherwise the second walk turns the discs between. With the mover's own disc
        // next to the square, that second walk is empty.
        if (cells[static_cast<size_t>(p)] != mover) continue;
        for (p = square + d; cells[static_cast<size_t>(p)] == other; p += d)
          cells[static_cast<size_t>(p)] = mover;
      }
      cells[static_cast<size_t>(square)] = mover;
      AppendPly(moves, rng, style, mover, square / Stride, square % Stride, false);
    }
    mover = Opponent(mover);
  }
  // The pass that found both sides blocked is no move of the game: drop it.
  if (passed) moves.resize(moves.rfind(']'));
  int difference = 0;
  for (TCell c : cells) difference += c == Black ? 1 : c == White ? -1 : 0;
  out += "TY[10]";
  AppendResult(out, difference, "");
  // `cells` holds the final position by now, so the start position is written from the centre rule
  // again. The value is left open for the first move's "]".
  out += "BO[10";
  for (int row = 1; row <= 10; ++row) {
    out += ' ';
    for (int column = 1; column <= 10; ++column)
      out += !centre(row, column) ? '-' : row == column ? 'O' : '*';
  }
  out += " *";
  out += moves;
}

// Black's discs less White's, so a positive result is a win for Black; other cells add nothing.
int DiscDifference(const TBoard& board) {
  int difference = 0;
  for (TCell c : board) difference += c == Black ? 1 : c == White ? -1 : 0;
  return difference;
}

int EmptySquares(const TBoard& board) {
  int count = 0;
  for (TCell c : board) count += c == Empty;
  return count;
}

}  // namespace

// Supplies the shared player with a chooser that turns a number of choices into an index from 0 to
// count - 1, one draw each time it is called.
TPlayedGame PlayRandomGame(TRng& rng, const TBoard& start, TSide sideToMove) {
  return PlayRandomGame(start, sideToMove,
                        [&](size_t count) { return rng.Below(static_cast<uint32_t>(count)); });
}

// Rows go from 1 to 8, each after a space, and the side to move comes last: 1 + 8 * 9 + 2 = 75
// characters, without brackets.
std::string BoardText(const TBoard& board, TSide sideToMove) {
  std::string text = "8";
  for (int row = 1; row <= 8; ++row) {
    text += ' ';
    for (int column = 1; column <= 8; ++column) {
      const TCell c = board[SquareAt(row, column)];
      text += c == Black ? '*' : c == White ? 'O' : '-';
    }
  }
  text += sideToMove == TSide::Black ? " *" : " O";
  return text;
}

TPlayerPool MakePlayerPool(uint64_t seed, int32_t count) {
  static constexpr std::string_view Syllables[] = {
      "al",  "ice", "bo",  "b",  "ka",  "ri", "to",  "mo", "ne", "sa",  "lu", "ki", "ra", "zen",
      "dor", "el",  "vin", "ma", "rek", "os", "tan", "ya", "go", "shi", "ro", "fu", "mi", "den"};
  static constexpr std::string_view Words[] = {
      "othello",  "master", "black", "white",  "corner", "edge",  "parity", "tempo",   "frontier",
      "mobility", "stable", "disc",  "player", "the",    "great", "quiet",  "endgame", "opening"};
  constexpr size_t SyllableCount = sizeof(Syllables) / sizeof(Syllables[0]);
  constexpr size_t WordCount = sizeof(Words) / sizeof(Words[0]);
  // The salt keeps the pool's draws apart from those of other generators started from the same
  // seed.
  TRng rng(seed ^ PoolSalt);
  TPlayerPool pool;
  // Names in upper case, used only to find duplicates; the pool keeps the spelling as it was made.
  std::unordered_set<std::string> folded;
  auto fold = [](std::string name) {
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return name;
  };
  auto syllables = [&](std::string& name, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) name += Syllables[rng.Below(SyllableCount)];
  };
  while (pool.Names.size() < static_cast<size_t>(count)) {
    std::string name;
    const uint32_t style = rng.Below(100);
    if (style < 35) {  // "alice"
      syllables(name, 1 + rng.Below(3));
    } else if (style < 60) {  // "Bob_7"
      syllables(name, 1 + rng.Below(2));
      // Syllables are lower-case ASCII, so taking off 32 gives the capital letter.
      name[0] = static_cast<char>(name[0] - 32);
      name += rng.Below(2) == 0 ? '_' : '-';
      AppendNumber(name, rng.Below(1000));
    } else if (style < 75) {  // "kt2001"
      syllables(name, 1);
      AppendNumber(name, 1960 + rng.Below(60));
    } else if (style < 87) {  // "ZeBra", "XX"
      syllables(name, 1 + rng.Below(2));
      for (char& c : name)
        if (rng.Below(2) == 0) c = static_cast<char>(c - 32);
    } else {  // "the_great_corner_master" and longer: over 20 bytes
      // The limit is drawn again before each word, from 20 to 31. At 20 bytes or less another word
      // is sure to follow, so the name ends with at least 21.
      while (name.size() <= 20 + rng.Below(12)) {
        if (!name.empty()) name += '_';
        name += Words[rng.Below(WordCount)];
      }
    }
    while (!folded.insert(fold(name)).second) AppendNumber(name, rng.Below(10));
    // The name is new by now, ignoring case: each failed insertion added one digit and tried
    // again, and the successful one has recorded it.
    pool.Names.push_back(std::move(name));
  }
  pool.Order.resize(pool.Names.size());
  for (size_t i = 0; i < pool.Order.size(); ++i) pool.Order[i] = static_cast<uint32_t>(i);
  // Shuffles from the end: i = 3 swaps slot 2 with one of slots 0..2, so each order is equally
  // likely up to the generator's quality.
  for (size_t i = pool.Order.size(); i > 1; --i)
    std::swap(pool.Order[i - 1], pool.Order[rng.Below(static_cast<uint32_t>(i))]);
  return pool;
}

// Counters are summed and seen players united, so partial statistics can be merged in any order,
// even when their PlayersSeen differ in length.
void TCorpusStats::Add(const TCorpusStats& other) {
  Games += other.Games;
  Complete += other.Complete;
  Incomplete += other.Incomplete;
  NonStandard += other.NonStandard;
  WithPasses += other.WithPasses;
  EndedWithEmpties += other.EndedWithEmpties;
  CaseVariants += other.CaseVariants;
  Bytes += other.Bytes;
  if (PlayersSeen.size() < other.PlayersSeen.size()) PlayersSeen.resize(other.PlayersSeen.size());
  for (size_t i = 0; i < other.PlayersSeen.size(); ++i)
    if (other.PlayersSeen[i]) PlayersSeen[i] = true;
}

void AppendGame(const TCorpusOptions& options, const TPlayerPool& pool, int64_t index,
                std::string& out, TCorpusStats& stats) {
  // `out` may already hold other games, so this one's size is measured from here.
  const size_t begin = out.size();
  // The state comes from the seed and index alone, which is what lets games be made in any order.
  TRng rng(options.Seed * 0x2545f4914f6cdd1dull + static_cast<uint64_t>(index));
  rng.Next();
  // Has to come before AppendHeader, which marks both players by index.
  if (stats.PlayersSeen.size() < pool.Names.size()) stats.PlayersSeen.resize(pool.Names.size());
  uint32_t black = 0, white = 0;
  PickPlayers(options, pool, index, rng, black, white);
  AppendHeader(out, rng, pool, black, white, options.CaseVariantPercent, stats);
  ++stats.Games;
  // With the default shares, 0..74 is a complete game, 75..89 an incomplete one and 90..99 a
  // non-standard one.
  const uint32_t kind = rng.Below(100);
  const TMoveStyle style = RandomMoveStyle(rng);
  if (kind < options.CompletePercent + options.IncompletePercent) {
    const TPlayedGame game = PlayRandomGame(rng, StandardStart, TSide::Black);
    int32_t plies = static_cast<int32_t>(game.Plies.size());
    out += "TY[8]";
    if (kind < options.CompletePercent) {
      ++stats.Complete;
      if (game.Passes > 0) ++stats.WithPasses;
      if (EmptySquares(game.Final) > 0) ++stats.EndedWithEmpties;
      AppendResult(out, DiscDifference(game.Final), "");
    } else {
      // Resigned or lost on time: stopped while a move was still to come.
      ++stats.Incomplete;
      // Keeps from 1 to plies - 1 moves, so a game of 60 plies stops after 1 to 59; the game must
      // have at least two plies.
      plies = 1 + static_cast<int32_t>(rng.Below(static_cast<uint32_t>(plies - 1)));
      // The difference is drawn from -64..64 and has no relation to the position where the moves
      // stop.
      AppendResult(out, static_cast<int>(rng.Below(129)) - 64, rng.Below(2) == 0 ? ":r" : ":t");
    }
    out += "BO[";
    out += BoardText(StandardStart, TSide::Black);
    for (int32_t i = 0; i < plies; ++i)
      AppendPly(out, rng, style, game.Plies[static_cast<size_t>(i)]);
  } else {
    ++stats.NonStandard;
    // 0..3 gives "8r", 4..6 "s8r18" and 7..9 the 10x10 board. The prefix counts plies: four discs
    // at the start and 4 or 14 moves make 8 or 18 when none of them is a pass.
    const uint32_t variant = rng.Below(10);
    if (variant < 7) {
      // "8r" and "s8r18": a random start position of 8 or 18 discs, then a random game.
      const int prefix = variant < 4 ? 4 : 14;
      out += variant < 4 ? "TY[8r]" : "TY[s8r18]";
      TBoard start = StandardStart;
      // A whole game is played, but only its first plies are replayed on `start`.
      const TPlayedGame opening = PlayRandomGame(rng, start, TSide::Black);
      TSide side = TSide::Black;
      for (size_t i = 0; i < static_cast<size_t>(prefix) && i < opening.Plies.size(); ++i) {
        const TPly& ply = opening.Plies[i];
        if (ply.Square != PassSquare)
          PlayMove(start, CellOf(ply.Mover), CellOf(OtherSide(ply.Mover)), ply.Square);
        // Updated after a pass as well, so the new game begins with the side whose turn it really
        // is.
        side = OtherSide(ply.Mover);
      }
      const TPlayedGame game = PlayRandomGame(rng, start, side);
      AppendResult(out, DiscDifference(game.Final), "");
      out += "BO[";
      out += BoardText(start, side);
      for (const TPly& ply : game.Plies) AppendPly(out, rng, style, ply);
    } else {
      AppendTenByTen(out, rng);
    }
  }
  // The "]" closes the last move, or the BO value if there was none.
  out += "];)\n";
  stats.Bytes += static_cast<int64_t>(out.size() - begin);
}

std::string LongLineWithoutClose(uint64_t seed, const TPlayerPool& pool, size_t bytes) {
  std::string line;
  line.reserve(bytes);
  TCorpusStats stats;
  stats.PlayersSeen.resize(pool.Names.size());
  TRng rng(seed);
  // Uses players 0 and 1, or 0 twice in a pool of one, so the pool must not be empty. The local
  // statistics are only there to satisfy the header and are dropped.
  AppendHeader(line, rng, pool, 0, static_cast<uint32_t>(pool.Names.size() > 1 ? 1 : 0), 0, stats);
  line += "TY[8]RE[+12.000]BO[";
  line += BoardText(StandardStart, TSide::Black);
  const TMoveStyle style{0, "pass"};
  while (line.size() + 1 < bytes) {
    const TPlayedGame game = PlayRandomGame(rng, StandardStart, TSide::Black);
    // The size is tested before each ply as well, so the line overshoots by no more than one move
    // tag before it is cut.
    for (size_t i = 0; i < game.Plies.size() && line.size() + 1 < bytes; ++i)
      AppendPly(line, rng, style, game.Plies[i]);
  }
  line.resize(bytes > 0 ? bytes - 1 : 0);  // no ';' anywhere, so cutting makes no ";)"
  if (bytes > 0) line += '\n';
  return line;
}

std::string RepeatedOpenLine(size_t bytes) {
  std::string line;
  // Even positions take "(" and odd ones ";", leaving one byte for the newline: 6 bytes give
  // "(;(;(" and "\n".
  line.reserve(bytes);
  while (line.size() + 1 < bytes) line += line.size() % 2 == 0 ? '(' : ';';
  if (bytes > 0) line += '\n';
  return line;
}

std::string LongGameLine(uint64_t seed, const TPlayerPool& pool, size_t bytes) {
  std::string line;
  line.reserve(bytes);
  TCorpusStats stats;
  stats.PlayersSeen.resize(pool.Names.size());
  TRng rng(seed);
  AppendHeader(line, rng, pool, 0, static_cast<uint32_t>(pool.Names.size() > 1 ? 1 : 0), 0, stats);
  const TPlayedGame game = PlayRandomGame(rng, StandardStart, TSide::Black);
  line += "TY[8]";
  AppendResult(line, DiscDifference(game.Final), "");
  line += "BO[";
  line += BoardText(StandardStart, TSide::Black);
  const TMoveStyle style = RandomMoveStyle(rng);
  for (const TPly& ply : game.Plies) AppendPly(line, rng, style, ply);
  // The game is over: from here on both sides can only pass, turn by turn.
  static constexpr std::string_view Passes[] = {"pass", "PA",         "pa",
                                                "PASS", "pass//0.00", "PA/0.00/1.25"};
  // The turn goes to the opponent of whoever made the last ply, which keeps the colours
  // alternating.
  TCell next = game.Plies.empty() ? Black : CellOf(OtherSide(game.Plies.back().Mover));
  constexpr size_t Tail = 3;  // "];)" ... and "\n" below
  // Bytes still free once the closing text and newline are set aside. The comparison comes first
  // because the unsigned subtraction would wrap when the game is already longer than `bytes`.
  auto left = [&] { return bytes > line.size() + Tail + 1 ? bytes - line.size() - Tail - 1 : 0; };
  // The longest tag here is 3 + 12 = 15 bytes, so starting from 26 or more leaves at least 11 for
  // the exact filling.
  while (left() >= 26) {
    line += next == Black ? "]B[" : "]W[";
    line += Passes[rng.Below(6)];
    next = Opponent(next);
  }
  // Two last passes fill the size exactly: "]B[PA" and as many "0" after a "/" as needed.
  while (left() >= 5) {
    // Halving only from 10 up leaves at least 5 bytes on both sides, the size of the shortest tag.
    // With 13 left, the tags take 6 and 7 bytes: "]B[PA/" and "]W[PA/0".
    const size_t size = left() >= 10 ? left() / 2 : left();
    line += next == Black ? "]B[PA" : "]W[PA";
    if (size > 5) line += '/';
    line.append(size > 6 ? size - 6 : 0, '0');
    next = Opponent(next);
  }
  line += "];)\n";
  return line;
}

}  // namespace wthorize
