/*
 * Tallies games by outcome and prints the tallies as a right-aligned text table. CountGame adds
 * one game to one set of counts; StatsTable later turns each file's set into an array, prints it
 * as a row and adds it to the total. Titles and values are matched by position alone, so Columns
 * and Values must list the counts in the same order.
 */
#include "run/stats.h"

#include <array>

#include "io/shown.h"

namespace wthorize {

// A game of another kind stops at its own counter, so the later counters cover standard games
// only. An unreadable one returns before the complete, incomplete and move counts, which leaves
// Standard as the sum of Complete, Incomplete and Unreadable.
void CountGame(TGameCounts& counts, const TGameRead& game) {
  ++counts.CutOut;
  switch (game.Kind) {
    case TGameKind::NotOthello:
      ++counts.NotOthello;
      return;
    case TGameKind::OtherType:
      ++counts.OtherType;
      return;
    case TGameKind::OtherBoardSize:
      ++counts.OtherBoardSize;
      return;
    case TGameKind::Standard:
      break;
  }
  ++counts.Standard;
  if (game.Replay.Unreadable) {
    ++counts.Unreadable;
    return;
  }
  ++(game.Replay.Complete ? counts.Complete : counts.Incomplete);
  counts.NoSquareMove += !game.Replay.AllSquares;
  if (game.Replay.Complete) {
    // A complete game that was normalized without being turned adds to neither count, so the two
    // need not sum to Complete.
    counts.Turned += game.Normalized && game.Turned;
    counts.NotTurned += !game.Normalized;
  }
}

namespace {

constexpr std::array<const char*, 11> Columns = {
    "games",      "standard",  "complete", "incomplete", "not-othello", "other-type",
    "other-size", "no-square", "turned",   "not-turned", "unreadable"};

using TValues = std::array<uint64_t, Columns.size()>;

TValues Values(const TGameCounts& c) {
  return {c.CutOut,         c.Standard,     c.Complete, c.Incomplete, c.NotOthello, c.OtherType,
          c.OtherBoardSize, c.NoSquareMove, c.Turned,   c.NotTurned,  c.Unreadable};
}

void AddRow(std::string& table, const std::array<std::string, 11>& cells, const std::string& name) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const size_t width = std::string_view(Columns[i]).size();
    // The title sets the width: under "games", 42 gets three spaces in front. A wider number is
    // not cut but pushes the rest of its row to the right.
    table += cells[i].size() < width ? std::string(width - cells[i].size(), ' ') : "";
    table += cells[i];
    table += ' ';
  }
  table += ' ';
  table += name;
  table += '\n';
}

void AddRow(std::string& table, const TValues& values, const std::string& name) {
  std::array<std::string, 11> cells;
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = std::to_string(values[i]);
  AddRow(table, cells, name);
}

}  // namespace

std::string StatsTable(const std::vector<std::string>& files,
                       const std::vector<TGameCounts>& counts, int32_t players) {
  std::string table;
  std::array<std::string, 11> header;
  for (size_t i = 0; i < header.size(); ++i) header[i] = Columns[i];
  AddRow(table, header, "file");
  TValues total{};
  for (size_t f = 0; f < files.size() && f < counts.size(); ++f) {
    const TValues values = Values(counts[f]);
    AddRow(table, values, Shown(files[f]));
    for (size_t i = 0; i < values.size(); ++i) total[i] += values[i];
  }
  AddRow(table, total, "(total)");
  table += "players: " + std::to_string(players) + "\n";
  return table;
}

}  // namespace wthorize
