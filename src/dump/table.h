// The output formats of wthor-dump: a table of named columns written as tab-separated text, as
// CSV (RFC 4180: a line of column names, fields quoted when they hold a comma, a quote or a line
// break, every line ending with CR LF) or as JSON (an array of one object per row, written one
// object to a line). Rows are written as they come; nothing is kept but the column names.
//
// Text and CSV write the bytes of a text cell as they are. JSON strings must be Unicode, and
// WTHOR names are bytes of no declared character set: what is valid UTF-8 is written as it is,
// every other byte as the character of its Latin-1 value (\u00e9 for the byte 233).
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wthor_dump {

enum class TFormat { Text, Csv, Json, Nothing };

enum class TValueKind { Number, Text, List };

struct TValue {
  TValueKind Kind = TValueKind::Text;
  std::string Text;                // a Number's digits or a Text's bytes
  std::vector<std::string> Items;  // a List: one string each in JSON, joined in text and CSV
};

struct TTable {
  TFormat Format = TFormat::Text;
  std::ostream* Out = nullptr;
  std::vector<std::string> Columns;
  size_t Rows = 0;
};

// Writes what comes before the rows: the column names (text, CSV) or the array's opening.
void StartTable(TTable& table);

// Writes one row of one cell per column.
void WriteRow(TTable& table, const std::vector<TValue>& cells);

// Writes what comes after the rows: the array's closing (JSON).
void EndTable(TTable& table);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// `text` as a CSV field: quoted, its quotes doubled, when it holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view text);

}  // namespace wthor_dump
