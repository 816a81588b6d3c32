// The output formats of wthor-dump: a table of named columns written as tab-separated text, as
// CSV (RFC 4180: a line of column names, fields quoted when they hold a comma, a quote or a line
// break, every line ending with CR LF), as JSON (an array of one object per row, written one
// object to a line) or as JSON Lines (one object a line, nothing else). Rows are written as they
// come; nothing is kept but the column names.
//
// WTHOR files store names in ISO-8859-1. A table that decodes them (Latin1) writes every byte of
// a text cell as the UTF-8 of its Latin-1 character (the byte 233 as "é"). One that does not
// writes text and CSV cells as their bytes, and JSON strings, which must be Unicode, with what
// is valid UTF-8 as it is and every other byte as its Latin-1 character (\u00e9).
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wthor_dump {

enum class TFormat { Text, Csv, Json, Jsonl, Nothing };

enum class TValueKind { Number, Text, List };

struct TValue {
  TValueKind Kind = TValueKind::Text;
  std::string Text;                // a Number's digits or a Text's bytes
  std::vector<std::string> Items;  // a List: one string each in JSON, joined in text and CSV
};

// How the text cells of a table are written.
struct TCellText {
  bool Latin1 = true;   // decoded from ISO-8859-1 into UTF-8
  bool Escape = false;  // control bytes shown as \ooo (the text form on a terminal)
};

struct TTable {
  TFormat Format = TFormat::Text;
  std::ostream* Out = nullptr;
  std::vector<std::string> Columns;
  TCellText Cells;
  size_t Rows = 0;
};

// Writes what comes before the rows: the column names (text, CSV) or the array's opening.
void StartTable(TTable& table);

// Writes one row of one cell per column.
void WriteRow(TTable& table, const std::vector<TValue>& cells);

// Writes what comes after the rows: the array's closing (JSON).
void EndTable(TTable& table);

// `text` as a JSON string, quotes included: every byte its Latin-1 character with `latin1`,
// else valid UTF-8 as it is and every other byte its Latin-1 character.
std::string JsonString(std::string_view text, bool latin1 = false);

// The UTF-8 of `bytes` read as ISO-8859-1: every byte is the character of its value.
std::string Latin1ToUtf8(std::string_view bytes);

// `bytes` as UTF-8: what is valid UTF-8 as it is, every other byte its Latin-1 character.
std::string ValidUtf8OrLatin1(std::string_view bytes);

// `text` as a CSV field: quoted, its quotes doubled, when it holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view text);

}  // namespace wthor_dump
