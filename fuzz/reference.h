// A second, deliberately plain reading of the GGF rules, for the fuzz targets to compare the
// converter against: lines, game texts, tags, the start position, move texts, the replay, the
// turn to f5 and the two WTHOR files. Everything here is written straight from the rules, with
// none of the converter's shortcuts (cached "(;" positions, hash index, bitboards), so that a
// shortcut that goes wrong shows up as a difference. Only the 10x10 move rules of
// othello/board.h are shared: fuzz_replay_diff checks the fast replay against those.
//
// reference.cc is built with the sanitizers but without coverage feedback: the fuzzer steers by
// the converter's code, not by this one's.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "othello/types.h"

// A violated invariant: print what and where, then stop the process so that libFuzzer keeps the
// input (and prints the stack).
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
      std::fflush(stderr);                                                                   \
      __builtin_trap();                                                                      \
    }                                                                                        \
  } while (0)

namespace ref {

using wthorize::TBoard;
using wthorize::TCell;

inline constexpr uint8_t Pass = 128;
inline constexpr int MaxStored = 60;

// One of the 64 playing squares.
bool IsSquare(unsigned code);

// The lines of a file's bytes: cut at LF (not kept), a CR stays; nothing from the first byte 26
// on is read; a last line without LF counts when it holds a byte.
std::vector<std::string_view> Lines(std::string_view bytes);

// Every game text of one line in the order the cutting gives them, empty ones left out (an
// empty text is never a standard game).
std::vector<std::string_view> GameTexts(std::string_view line);

// The value of the first `name` directly followed by "[", to the next "]" or the text's end.
std::string_view Tag(std::string_view text, std::string_view name);

bool IsStandardOthello(std::string_view text);

// The "BO" value; false (nothing set) unless the size reads as 8. Characters that land on a
// frame cell, or past the board, are dropped.
bool ParseBoard(std::string_view text, TCell& side, TBoard& board);

// A move text: a square code, Pass, or `failed` set (the row is no digit).
uint8_t ParseMove(std::string_view text, bool& failed);

struct TReplay {
  bool Failed = false;       // a move text whose row is no digit ended the run
  std::string_view BadMove;  // that move text: the value of its tag
  bool Complete = false;
  uint8_t BlackDiscs = 0;
  int MoveCount = 0;
  std::array<uint8_t, MaxStored> Moves{};
  TBoard Final{};
};

// The replay: move tags searched alternately from the side to move; a pass swaps the sides
// only; every other move is played (codes outside 11..88 change nothing) and stored. A 61st
// stored move ends the replay; a stored move that is no square keeps the game incomplete.
TReplay Replay(std::string_view text, const TBoard& start, TCell sideToMove);

// The turn of the first `count` moves that brings the first to f5; false (moves unchanged)
// when no turn does it.
bool Normalize(int count, std::array<uint8_t, MaxStored>& moves);

struct TGameRecord {
  int Black = 0, White = 0;  // indices in the name list
  uint8_t BlackDiscs = 0;
  int MoveCount = 0;
  std::array<uint8_t, MaxStored> Moves{};
};

// The whole conversion of one file's bytes: both passes, the records, the names, the warnings.
struct TConversionModel {
  bool Failed = false;  // a move text failed to read; the analysis pass ended there
  int Analysed = 0, Exported = 0;
  std::vector<std::string> Names{"???"};
  std::map<std::string, int> Index{{"???", 0}};
  std::vector<TGameRecord> Records;
  std::string Console;  // the lines of the export pass that its games print

  int Register(std::string_view name);
  void Run(std::string_view bytes);
  // The whole report of a run over the one input `name`, whose player file holds `limit` names:
  // its first line alone when a move text failed.
  std::string Report(std::string_view name, int limit) const;
  // "GGS_2002.wtb" as it must be, player numbers of `limit` and beyond written as 0.
  std::string Database(int limit) const;
  // "GGS.JOU": at most `limit` names, each cut to 19 bytes and ended by zero bytes.
  std::string PlayerFile(int limit) const;
};

}  // namespace ref
