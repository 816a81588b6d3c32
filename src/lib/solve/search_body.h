// The search itself: included by search.cc and search_avx2.cc, each of which names the entry
// point (SEARCH_ROOT) and builds it for its processors. Everything here lives in the unit's own
// namespace, so the two builds never share a function.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#include "solve/bitboard.h"
#include "solve/endgame.h"
#include "solve/evaluation.h"
#include "solve/potential_mobility.h"
#include "solve/search.h"
#include "solve/stability.h"
#include "solve/transposition_table.h"

#ifndef SEARCH_ROOT
#error "SEARCH_ROOT names the entry point of this build of the search"
#endif

namespace wthorize::solve {

namespace {

// From DeepFrom empty squares on, the moves are sorted by the opponent's mobility, and from
// TableFrom on the position is also looked up in the transposition table (below it the table
// would cost more than it saves); at five empty squares the moves go by parity alone, and the
// last four have code of their own.
constexpr int DeepFrom = 6;
constexpr int TableFrom = 7;

// From this many empty squares on, the moves are also ordered by a shallow look ahead (Probe),
// one move deeper every two empty squares more: at 13 to 15 empty squares one move, at 20
// four, at 24 six. Tuned by the time of the solves: over the trained evaluation, one move
// deeper saves some nodes at 20 empty squares and more time in the look-ahead at 21 to 24; a
// look-ahead at 12 empty squares too saves 3% of the nodes for 3.5% more instructions.
constexpr int ProbeFrom = 13;
constexpr int ProbeDepth(int empties) { return std::max(1, (empties - 12) / 2); }
constexpr int ProbeInfinity = 100000;  // beyond every leaf value and every scaled score

// The look-ahead's leaves are valued by the pattern evaluation, in quarters of a disc; a game
// over by its score in the same units. Its value is weighed 2 in a move's key, where a reply of
// the opponent weighs 16: a disc counts half a reply.
constexpr int ProbeWeight = 2;
constexpr int MobilityWeight = 16;
constexpr int PotentialWeight = 2;

// From ProbeFrom empty squares on, the root is searched first with the window of RootWindow
// around the look-ahead's value, rounded to an even score; outside it, again with a window from
// the bound found, twice as wide each time.
constexpr int RootWindow = 2;

// From this many empty squares on, the table is also asked about every reply.
constexpr int EtcFrom = 10;

// Larger than every score: "no move tried yet".
constexpr int NoScore = 66;

// The stop flag is looked at once this many nodes (and look-ahead positions) have passed: a
// few hundred microseconds of search, a relaxed load each time.
constexpr uint64_t StopCheckEvery = 4096;

// The four quadrants (a1-d4, e1-h4, a5-d5, e5-h8). An odd number of empty squares in a region
// gives its last move to the side that enters it first, so moves into odd quadrants go first.
constexpr std::array<uint64_t, 4> Quadrants = {0x000000000F0F0F0Fu, 0x00000000F0F0F0F0u,
                                               0x0F0F0F0F00000000u, 0xF0F0F0F000000000u};

constexpr unsigned QuadrantBit(unsigned bit) { return 1u << (((bit >> 2) & 1) | ((bit >> 4) & 2)); }

// The squares of the quadrants whose bits are set in `parity`.
constexpr std::array<uint64_t, 16> ParityMasks = [] {
  std::array<uint64_t, 16> masks{};
  for (unsigned parity = 0; parity < 16; ++parity)
    for (unsigned q = 0; q < 4; ++q)
      if (parity >> q & 1) masks[parity] |= Quadrants[q];
  return masks;
}();

unsigned ParityOf(uint64_t empty) {
  unsigned parity = 0;
  for (unsigned q = 0; q < 4; ++q) parity |= (std::popcount(empty & Quadrants[q]) & 1u) << q;
  return parity;
}

// The eight neighbours of each square: a move must touch an opponent's disc.
constexpr std::array<uint64_t, 64> Neighbours = [] {
  std::array<uint64_t, 64> masks{};
  for (int bit = 0; bit < 64; ++bit)
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int row = bit / 8 + dr, column = bit % 8 + dc;
        if ((dr || dc) && row >= 0 && row < 8 && column >= 0 && column < 8)
          masks[bit] |= BitOf(unsigned(8 * row + column));
      }
  return masks;
}();

// The flips of a move of `own` on `bit`, zero when it is not legal there (the square empty).
inline uint64_t MoveFlips(unsigned bit, uint64_t own, uint64_t other) {
  return (Neighbours[bit] & other) != 0 ? Flips(bit, own, other) : 0;
}

struct TMove {
  uint64_t Flips;
  uint64_t Replies;  // the opponent's legal moves after it
  unsigned Bit;
  int Key;  // lower first
};

// "The legal moves are not known yet": never a set of legal moves, which are empty squares.
constexpr uint64_t UnknownMoves = ~uint64_t{0};

// The flips of the moves of a position by their bits, where each is known.
using TFlipsAt = std::array<uint64_t, 64>;

class TSearch {
 public:
  TSearch(const TTranspositionTable& table, const std::atomic<bool>* stop)
      : Table(table), Stop(stop), NextStopCheck(stop ? StopCheckEvery : UINT64_MAX) {}

  uint64_t Nodes = 0;

  // The score of the position with `empties` empty squares; `bestBit` gets the bit of a best
  // move (64 when the mover must pass or the game is over). Used for the root: never cut off
  // by the table, so that a best move is always known. `guess`: where the first window lies
  // (GuessFromEvaluation: the look-ahead's value); any guess gives the same score.
  int Root(uint64_t own, uint64_t other, int empties, int guess, unsigned& bestBit) {
    const unsigned parity = ParityOf(~(own | other));
    if (empties < ProbeFrom && guess == GuessFromEvaluation)
      return Deep(own, other, -64, 64, empties, parity, false, &bestBit);
    if (guess == GuessFromEvaluation) guess = RootGuess(own, other, empties);
    guess = std::clamp(guess, -64, 64);
    int alpha = std::max(-64, guess - RootWindow), beta = std::min(64, guess + RootWindow);
    for (int widen = 2 * RootWindow;; widen *= 2) {
      const int score = Deep(own, other, alpha, beta, empties, parity, false, &bestBit);
      if (score <= alpha && alpha > -64) {  // at most score: below the window
        beta = score + 1;
        alpha = std::max(-64, score - widen);
      } else if (score >= beta && beta < 64) {  // at least score: above it
        alpha = score - 1;
        beta = std::min(64, score + widen);
      } else {
        return score;  // within the window, or a bound that is the end of the scale
      }
    }
  }

 private:
  TTableAccess Table;
  const std::atomic<bool>* Stop;
  uint64_t ProbeNodes = 0;  // the look-ahead's positions, not counted among the nodes
  uint64_t NextStopCheck;   // UINT64_MAX without a stop flag

  // The even score nearest the look-ahead's value of the position.
  int RootGuess(uint64_t own, uint64_t other, int empties) {
    const int value = Probe(own, other, LegalMoves(own, other), ProbeDepth(empties),
                            -ProbeInfinity, ProbeInfinity, false);
    return 2 * int(std::lround(double(value) / (2 * EvaluationScale)));
  }

  // Throws TSolveStopped when the flag is set; called where the search spends its time (Deep
  // and Probe), the subtrees below them being small.
  void CheckStop() {
    if (Nodes + ProbeNodes < NextStopCheck) [[likely]]
      return;
    if (Stop->load(std::memory_order_relaxed)) throw TSolveStopped();
    NextStopCheck = Nodes + ProbeNodes + StopCheckEvery;
  }

  // The score, or a bound of it (fail-soft): at or below alpha an upper bound, at or above beta
  // a lower bound, between them exact.
  // `moves`: the mover's legal moves where known (else UnknownMoves).
  int Child(uint64_t own, uint64_t other, int alpha, int beta, int empties, unsigned parity,
            uint64_t moves) {
    if (empties >= DeepFrom)
      return Deep(own, other, alpha, beta, empties, parity, false, nullptr, moves);
    if (empties > 4) return Shallow(own, other, alpha, beta, empties, parity, false, moves);
    return Few(own, other, alpha, beta, empties, parity);
  }

  // Four empty squares or fewer, in parity order.
  int Few(uint64_t own, uint64_t other, int alpha, int beta, int empties, unsigned parity) {
    uint64_t empty = ~(own | other);
    switch (empties) {
      case 0:
        ++Nodes;
        return FinalScore(own, other);
      case 1:
        return Last1(own, other, unsigned(std::countr_zero(empty)));
      case 2: {
        const unsigned x1 = unsigned(std::countr_zero(empty));
        const unsigned x2 = unsigned(std::countr_zero(empty & (empty - 1)));
        return Last2(own, other, alpha, beta, x1, x2, false);
      }
      case 3: {
        std::array<unsigned, 3> x{};
        Ordered(empty, parity, x.data(), 3);
        return Last3(own, other, alpha, beta, x[0], x[1], x[2], false);
      }
      default: {
        std::array<unsigned, 4> x{};
        Ordered(empty, parity, x.data(), 4);
        return Last4(own, other, alpha, beta, x, false);
      }
    }
  }

  // The `count` empty squares, those in odd quadrants first.
  static void Ordered(uint64_t empty, unsigned parity, unsigned* squares, int count) {
    const uint64_t odd = ParityMasks[parity];
    int n = 0;
    for (uint64_t e = empty & odd; e != 0; e &= e - 1) squares[n++] = unsigned(std::countr_zero(e));
    for (uint64_t e = empty & ~odd; e != 0 && n < count; e &= e - 1)
      squares[n++] = unsigned(std::countr_zero(e));
  }

  // One empty square: exact, no window needed.
  int Last1(uint64_t own, uint64_t other, unsigned x) {
    ++Nodes;
    const int discs = std::popcount(own);
    if (const uint64_t flips = Flips(x, own, other); flips != 0)
      return 2 * (discs + std::popcount(flips)) - 62;
    if (const uint64_t flips = Flips(x, other, own); flips != 0)
      return 2 * (discs - std::popcount(flips)) - 64;
    // Neither side can take the square: it goes to the winner (63 discs are never a draw).
    return discs > 31 ? 2 * discs - 62 : 2 * discs - 64;
  }

  int Last2(uint64_t own, uint64_t other, int alpha, int beta, unsigned x1, unsigned x2,
            bool passed) {
    ++Nodes;
    int best = -NoScore;
    if (const uint64_t flips = MoveFlips(x1, own, other); flips != 0) {
      best = -Last1(other & ~flips, own | flips | BitOf(x1), x2);
      if (best >= beta) return best;
    }
    if (const uint64_t flips = MoveFlips(x2, own, other); flips != 0)
      return std::max(best, -Last1(other & ~flips, own | flips | BitOf(x2), x1));
    if (best != -NoScore) return best;
    if (passed) return FinalScore(own, other);
    return -Last2(other, own, -beta, -alpha, x1, x2, true);
  }

  int Last3(uint64_t own, uint64_t other, int alpha, int beta, unsigned x1, unsigned x2,
            unsigned x3, bool passed) {
    ++Nodes;
    int best = -NoScore;
    const unsigned order[3][3] = {{x1, x2, x3}, {x2, x1, x3}, {x3, x1, x2}};
    for (const auto& [x, a, b] : order) {
      const uint64_t flips = MoveFlips(x, own, other);
      if (flips == 0) continue;
      const int value =
          -Last2(other & ~flips, own | flips | BitOf(x), -beta, -std::max(alpha, best), a, b, false);
      if (value > best) {
        best = value;
        if (best >= beta) return best;
      }
    }
    if (best != -NoScore) return best;
    if (passed) return FinalScore(own, other);
    return -Last3(other, own, -beta, -alpha, x1, x2, x3, true);
  }

  int Last4(uint64_t own, uint64_t other, int alpha, int beta, const std::array<unsigned, 4>& x,
            bool passed) {
    ++Nodes;
    int best = -NoScore;
    const unsigned order[4][4] = {
        {x[0], x[1], x[2], x[3]}, {x[1], x[0], x[2], x[3]},
        {x[2], x[0], x[1], x[3]}, {x[3], x[0], x[1], x[2]}};
    for (const auto& [m, a, b, c] : order) {
      const uint64_t flips = MoveFlips(m, own, other);
      if (flips == 0) continue;
      const int value = -Last3(other & ~flips, own | flips | BitOf(m), -beta,
                               -std::max(alpha, best), a, b, c, false);
      if (value > best) {
        best = value;
        if (best >= beta) return best;
      }
    }
    if (best != -NoScore) return best;
    if (passed) return FinalScore(own, other);
    return -Last4(other, own, -beta, -alpha, x, true);
  }

  // Five or six empty squares: moves into odd quadrants first, no table. `known`: the mover's
  // legal moves where the caller has found them (else UnknownMoves).
  int Shallow(uint64_t own, uint64_t other, int alpha, int beta, int empties, unsigned parity,
              bool passed, uint64_t known = UnknownMoves) {
    ++Nodes;
    const uint64_t moves = known != UnknownMoves ? known : LegalMoves(own, other);
    if (moves == 0) {
      if (passed) return FinalScore(own, other);
      return -Shallow(other, own, -beta, -alpha, empties, parity, true);
    }
    int best = -NoScore;
    const uint64_t odd = moves & ParityMasks[parity];
    for (uint64_t group : {odd, moves & ~odd}) {
      for (; group != 0; group &= group - 1) {
        const unsigned bit = unsigned(std::countr_zero(group));
        const uint64_t flips = Flips(bit, own, other);
        const uint64_t nextOther = own | flips | BitOf(bit), nextOwn = other & ~flips;
        const unsigned nextParity = parity ^ QuadrantBit(bit);
        const int window = -std::max(alpha, best);
        const int value = empties - 1 > 4
                              ? -Shallow(nextOwn, nextOther, -beta, window, empties - 1,
                                         nextParity, false)
                              : -Few(nextOwn, nextOther, -beta, window, empties - 1, nextParity);
        if (value > best) {
          best = value;
          if (best >= beta) return best;
        }
      }
    }
    return best;
  }

  // Inserts the move into the list, kept sorted by key (stable: the lists are short).
  static void Insert(std::array<TMove, 32>& list, int& count, const TMove& move) {
    int at = count++;
    while (at > 0 && list[at - 1].Key > move.Key) {
      list[at] = list[at - 1];
      --at;
    }
    list[at] = move;
  }

  // Alpha-beta over the pattern evaluation, `depth` moves deep: for move ordering only, never
  // a score. `moves`: the mover's legal moves, which every caller has already found (for the
  // keys of its moves). Two moves and more from its end the moves go fastest-first, for the
  // cut-offs, their replies kept for the next level; one move from the end in the order of
  // their bits (the stable sort of equal keys), each move's flips found only when it is tried.
  int Probe(uint64_t own, uint64_t other, uint64_t moves, int depth, int alpha, int beta,
            bool passed) {
    ++ProbeNodes;
    CheckStop();
    if (depth == 0) return Evaluate(own, other, 64 - std::popcount(own | other));
    if (moves == 0) {
      if (passed) return EvaluationScale * FinalScore(own, other);
      return -Probe(other, own, LegalMoves(other, own), depth, -beta, -alpha, true);
    }
    int best = -ProbeInfinity;
    if (depth == 1) {
      for (; moves != 0; moves &= moves - 1) {
        const unsigned bit = unsigned(std::countr_zero(moves));
        const uint64_t flips = Flips(bit, own, other);
        const int value = -Probe(other & ~flips, own | flips | BitOf(bit), 0, 0, -beta,
                                 -std::max(alpha, best), false);
        if (value > best) {
          best = value;
          if (best >= beta) break;
        }
      }
      return best;
    }
    std::array<TMove, 32> list;
    int count = 0;
    for (; moves != 0; moves &= moves - 1) {
      const unsigned bit = unsigned(std::countr_zero(moves));
      const uint64_t flips = Flips(bit, own, other);
      const uint64_t replies = LegalMoves(other & ~flips, own | flips | BitOf(bit));
      const int key = std::popcount(replies) + std::popcount(replies & Corners);
      Insert(list, count, {flips, replies, bit, key});
    }
    for (int i = 0; i < count; ++i) {
      const TMove& move = list[i];
      const int value = -Probe(other & ~move.Flips, own | move.Flips | BitOf(move.Bit),
                               move.Replies, depth - 1, -beta, -std::max(alpha, best), false);
      if (value > best) {
        best = value;
        if (best >= beta) break;
      }
    }
    return best;
  }

  // The opponent's stable discs stay its own: the mover's score is at most 64 - 2 * stable.
  // True when that settles the position (`bound` its score's upper bound); else it may lower
  // beta. Never a cut at the root, which must find a move.
  static bool StabilityCut(uint64_t own, uint64_t other, int alpha, int& beta, bool root,
                           int& bound) {
    if (64 - 2 * std::popcount(other) > alpha) return false;
    bound = 64 - 2 * std::popcount(StableDiscs(other, own));
    if (bound <= alpha) return !root;
    if (bound < beta) beta = bound;
    return false;
  }

  // What the table knows of the position: true when it settles it (`bound` the answer), else it
  // narrows the window. `tableMove` gets the move stored with it.
  bool TableCut(uint64_t own, uint64_t other, int& alpha, int& beta, bool root, int& bound,
                unsigned& tableMove) const {
    const TTableEntry* entry = Table.Find(own, other);
    if (!entry) return false;
    tableMove = entry->Move;
    if (root) return false;
    if (entry->Lower >= beta || entry->Lower == entry->Upper) {
      bound = entry->Lower;
      return true;
    }
    if (entry->Upper <= alpha) {
      bound = entry->Upper;
      return true;
    }
    alpha = std::max<int>(alpha, entry->Lower);
    beta = std::min<int>(beta, entry->Upper);
    return false;
  }

  // A reply already known to lose enough for the opponent settles the position: true then,
  // with the bound stored and in `bound`. Else `flipsAt` holds the flips of every move, by its
  // bit, for the search of the moves.
  bool EnhancedCut(uint64_t own, uint64_t other, uint64_t moves, int empties, int beta,
                   int& bound, TFlipsAt& flipsAt) const {
    for (; moves != 0; moves &= moves - 1) {
      const unsigned bit = unsigned(std::countr_zero(moves));
      const uint64_t flips = flipsAt[bit] = Flips(bit, own, other);
      const TTableEntry* child = Table.Find(other & ~flips, own | flips | BitOf(bit));
      if (child && -child->Upper >= beta) {
        // Read before the store, which may take the child's place in the table.
        bound = -child->Upper;
        Table.Store(own, other, empties, bound, 64, bit);
        return true;
      }
    }
    return false;
  }

  // The order key of a move (lower first): fastest-first by the opponent's mobility (corners
  // twice) and potential mobility, moves into odd quadrants and corners first, and far from the
  // end a shallow look-ahead at what the move leads to.
  int MoveKey(uint64_t own, uint64_t other, unsigned bit, uint64_t flips, uint64_t replies,
              int empties, unsigned parity) {
    const uint64_t nextOwn = other & ~flips, nextOther = own | flips | BitOf(bit);
    int key = MobilityWeight * (std::popcount(replies) + std::popcount(replies & Corners)) +
              PotentialWeight * PotentialMobility(nextOther, ~(nextOwn | nextOther)) -
              ((ParityMasks[parity] >> bit & 1) ? 4 : 0) - ((Corners >> bit & 1) ? 8 : 0);
    if (empties >= ProbeFrom)
      key += ProbeWeight * Probe(nextOwn, nextOther, replies, ProbeDepth(empties),
                                 -ProbeInfinity, ProbeInfinity, false);
    return key;
  }

  // The moves sorted by their keys.
  int SortedMoves(uint64_t own, uint64_t other, uint64_t moves, int empties, unsigned parity,
                  const TFlipsAt* flipsAt, std::array<TMove, 32>& list) {
    int count = 0;
    for (; moves != 0; moves &= moves - 1) {
      const unsigned bit = unsigned(std::countr_zero(moves));
      const uint64_t flips = flipsAt ? (*flipsAt)[bit] : Flips(bit, own, other);
      const uint64_t replies = LegalMoves(other & ~flips, own | flips | BitOf(bit));
      Insert(list, count,
             {flips, replies, bit, MoveKey(own, other, bit, flips, replies, empties, parity)});
    }
    return count;
  }

  // The best score so far and its move, in a principal variation search.
  struct TBest {
    int Score = -NoScore;  // no move searched yet
    unsigned Move = 64;
  };

  // Searches one move and keeps it when it is the best so far; true on a cut-off. The first
  // move gets the whole window, the others a null window first, searched again when they fall
  // inside. Fail-soft.
  bool SearchMove(uint64_t own, uint64_t other, int& alpha, int beta, int empties,
                  unsigned parity, unsigned bit, uint64_t flips, uint64_t replies, TBest& best) {
    const uint64_t nextOther = own | flips | BitOf(bit), nextOwn = other & ~flips;
    const unsigned nextParity = parity ^ QuadrantBit(bit);
    int value;
    if (best.Score == -NoScore) {
      value = -Child(nextOwn, nextOther, -beta, -alpha, empties - 1, nextParity, replies);
    } else {
      value = -Child(nextOwn, nextOther, -alpha - 1, -alpha, empties - 1, nextParity, replies);
      if (value > alpha && value < beta)
        value = -Child(nextOwn, nextOther, -beta, -alpha, empties - 1, nextParity, replies);
    }
    if (value <= best.Score) return false;
    best = {value, bit};
    if (value > alpha) alpha = value;
    return alpha >= beta;
  }

  // The table's move first, on its own: when it cuts off, the other moves are never sorted
  // (their look-aheads are the dearest part of a node far from the end). Then the others.
  TBest SearchMoves(uint64_t own, uint64_t other, uint64_t moves, int alpha, int beta,
                    int empties, unsigned parity, unsigned tableMove, const TFlipsAt* flipsAt) {
    TBest best;
    if (tableMove < 64 && (moves >> tableMove & 1)) {
      if (SearchMove(own, other, alpha, beta, empties, parity, tableMove,
                     flipsAt ? (*flipsAt)[tableMove] : Flips(tableMove, own, other), UnknownMoves,
                     best))
        return best;
      moves &= ~BitOf(tableMove);
    }
    std::array<TMove, 32> list;
    const int count = SortedMoves(own, other, moves, empties, parity, flipsAt, list);
    for (int i = 0; i < count; ++i)
      if (SearchMove(own, other, alpha, beta, empties, parity, list[i].Bit, list[i].Flips,
                     list[i].Replies, best))
        break;
    return best;
  }

  // Principal variation search with the table, stability and enhanced cut-offs and sorted
  // moves. `bestBit` is given at the root alone, which is never cut off.
  // `known`: the mover's legal moves where the caller has found them (else UnknownMoves).
  int Deep(uint64_t own, uint64_t other, int alpha, int beta, int empties, unsigned parity,
           bool passed, unsigned* bestBit, uint64_t known = UnknownMoves) {
    ++Nodes;
    CheckStop();
    const bool root = bestBit != nullptr;
    int bound;
    if (StabilityCut(own, other, alpha, beta, root, bound)) return bound;
    unsigned tableMove = 64;
    if (empties >= TableFrom && TableCut(own, other, alpha, beta, root, bound, tableMove))
      return bound;
    const uint64_t moves = known != UnknownMoves ? known : LegalMoves(own, other);
    if (moves == 0) {
      if (root) *bestBit = 64;
      if (passed) return FinalScore(own, other);
      return -Deep(other, own, -beta, -alpha, empties, parity, true, nullptr);
    }
    TFlipsAt flipsAt;  // filled by EnhancedCut for every move (no need to clear it)
    const bool flipsKnown = empties >= EtcFrom && !root;
    if (flipsKnown && EnhancedCut(own, other, moves, empties, beta, bound, flipsAt)) return bound;
    const TBest best = SearchMoves(own, other, moves, alpha, beta, empties, parity, tableMove,
                                   flipsKnown ? &flipsAt : nullptr);
    const int lower = best.Score > alpha ? best.Score : -64;
    const int upper = best.Score < beta ? best.Score : 64;
    if (empties >= TableFrom) Table.Store(own, other, empties, lower, upper, best.Move);
    if (root) *bestBit = best.Move;
    return best.Score;
  }
};

}  // namespace

TRootResult SEARCH_ROOT(const TTranspositionTable& table, uint64_t own, uint64_t other,
                        const std::atomic<bool>* stop, int guess) {
  TSearch search(table, stop);
  TRootResult result;
  result.Score =
      search.Root(own, other, 64 - std::popcount(own | other), guess, result.BestBit);
  result.Nodes = search.Nodes;
  return result;
}

}  // namespace wthorize::solve
