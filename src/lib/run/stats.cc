/*
 * Sorts games as they are read into counters, and turns the counters of several input files into
 * text, with their sums. Both outputs go through the same steps: each file's counters become an
 * array in column order, the arrays are summed by position, and the figures are laid out as an
 * aligned table or as one JSON object. The column names serve as table headings and as JSON keys,
 * so renaming one changes both.
 */
#include "run/stats.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "io/shown.h"

namespace wthorize {

// Each game adds one to CutOut and then one to either Standard or a passed-over kind. Standard in
// turn equals Unreadable + Duplicate + Complete + Incomplete; the early returns keep those sums
// exact.
void CountGame(TGameCounts& counts, const TGameRead& game, bool duplicate) {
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
  if (duplicate) {
    ++counts.Duplicate;
    return;
  }
  ++(game.Replay.Complete ? counts.Complete : counts.Incomplete);
  counts.NoSquareMove += !game.Replay.AllSquares;
  if (game.Replay.Complete) {
    // A complete game that has ToF5 and already begins at F5 adds to neither counter. The first
    // move is looked at only when ToF5 holds.
    counts.Turned += game.ToF5 && game.Game.Moves[0] != F5;
    counts.NotTurned += !game.ToF5;
  }
}

namespace {

constexpr std::array<const char*, 12> Columns = {
    "games",      "standard",  "complete", "incomplete", "not-othello", "other-type",
    "other-size", "no-square", "turned",   "not-turned", "unreadable",  "duplicate"};

using TValues = std::array<uint64_t, Columns.size()>;
using TCells = std::array<std::string, Columns.size()>;

// Must keep the order of Columns: the fields share one type, so a swapped pair would compile and
// put figures under the wrong names.
TValues Values(const TGameCounts& c) {
  return {c.CutOut,         c.Standard,     c.Complete, c.Incomplete, c.NotOthello, c.OtherType,
          c.OtherBoardSize, c.NoSquareMove, c.Turned,   c.NotTurned,  c.Unreadable, c.Duplicate};
}

TCells Cells(const TValues& values) {
  TCells cells;
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = std::to_string(values[i]);
  return cells;
}

// The rows of the table, the total last, each with its name.
struct TRows {
  std::vector<TCells> Cells;
  std::vector<std::string> Names;
};

// Stops at the shorter list. The total is handed back apart from the rows, because the table adds
// it as a last row and the JSON as an object of its own.
TRows Rows(const std::vector<std::string>& files, const std::vector<TGameCounts>& counts,
           TValues& total) {
  TRows rows;
  total = {};
  for (size_t f = 0; f < files.size() && f < counts.size(); ++f) {
    const TValues values = Values(counts[f]);
    rows.Cells.push_back(Cells(values));
    rows.Names.push_back(files[f]);
    for (size_t i = 0; i < values.size(); ++i) total[i] += values[i];
  }
  return rows;
}

void AddRow(std::string& table, const TCells& cells, const std::array<size_t, 12>& widths,
            std::string_view name) {
  for (size_t i = 0; i < cells.size(); ++i) {
    // Each width must be at least its cell's length, or the unsigned subtraction wraps to a huge
    // count. The name comes last in the row, so it needs no padding.
    table.append(widths[i] - cells[i].size(), ' ');
    table += cells[i];
    table += ' ';
  }
  table += ' ';
  table += Shown(name);
  table += '\n';
}

std::string PlayersLine(TPlayerFigures players) {
  std::string line = "players: " + std::to_string(players.Written);
  if (players.Beyond > 0)
    line += " (" + std::to_string(players.Beyond) + " more did not fit into the player file)";
  return line + "\n";
}

// `text` as the body of a JSON string: UTF-8 sequences as they are, every other byte as the
// ISO-8859-1 character it is, control characters escaped.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The first byte gives the length a UTF-8 sequence should have. A length of 0, set here or by
    // the checks below when the sequence proves broken, has this one byte taken alone and the next
    // examined afresh.
    size_t length = byte < 0x80                    ? 1
                    : byte >= 0xC2 && byte <= 0xDF ? 2
                    : byte >= 0xE0 && byte <= 0xEF ? 3
                    : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                   : 0;
    for (size_t k = 1; k < length; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        length = 0;
    if (length == 3 || length == 4) {  // no overlong forms, no surrogates, nothing past U+10FFFF
      const auto second = static_cast<unsigned char>(text[i + 1]);
      if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second >= 0xA0) ||
          (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second >= 0x90))
        length = 0;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char Hex[] = "0123456789abcdef";
      out += "\\u00";
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else {  // ISO-8859-1: U+0080..U+00FF in two bytes
      // For example, a lone 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | byte >> 6);
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    ++i;
  }
  return out + "\"";
}

std::string JsonCounts(const TCells& cells) {
  std::string out = "{";
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += '"';
    out += Columns[i];
    out += "\":" + cells[i];
  }
  return out + "}";
}

}  // namespace

std::string StatsTable(const std::vector<std::string>& files,
                       const std::vector<TGameCounts>& counts, TPlayerFigures players) {
  TValues total;
  TRows rows = Rows(files, counts, total);
  // Added before the widths are measured, since a sum can be wider than any single file's figure.
  rows.Cells.push_back(Cells(total));
  rows.Names.push_back("(total)");
  TCells header;
  std::array<size_t, 12> widths{};
  for (size_t i = 0; i < header.size(); ++i) {
    header[i] = Columns[i];
    widths[i] = header[i].size();
    for (const TCells& cells : rows.Cells) widths[i] = std::max(widths[i], cells[i].size());
  }
  std::string table;
  AddRow(table, header, widths, "file");
  for (size_t r = 0; r < rows.Cells.size(); ++r)
    AddRow(table, rows.Cells[r], widths, rows.Names[r]);
  return table + PlayersLine(players);
}

std::string StatsJson(const std::vector<std::string>& files, const std::vector<TGameCounts>& counts,
                      TPlayerFigures players) {
  TValues total;
  const TRows rows = Rows(files, counts, total);
  std::string out = "{\"files\":[";
  for (size_t r = 0; r < rows.Cells.size(); ++r) {
    if (r) out += ',';
    std::string object = JsonCounts(rows.Cells[r]);
    // Dropping the opening brace of the counts lets the file name come first in the same object:
    // {"games":5,...} becomes {"file":"a","games":5,...}.
    out += "{\"file\":" + JsonString(rows.Names[r]) + "," + object.substr(1);
  }
  out += "],\"total\":" + JsonCounts(Cells(total));
  out += ",\"players\":" + std::to_string(players.Written);
  out += ",\"players_not_written\":" + std::to_string(players.Beyond) + "}\n";
  return out;
}

}  // namespace wthorize
