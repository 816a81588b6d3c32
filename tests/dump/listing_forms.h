// A listing as a consumer reads it, in every output format: the text form compared byte for byte,
// CSV and JSON read back with the strict parsers of dump_parsers.h, so that every format must
// hold the same records; and the cases that list crafted files in every format.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dump_fixture.h"
#include "dump_parsers.h"

namespace dump_test {

using dump_parsers::TJson;

// ---- What a listing holds, in every format ----

// A listing as a consumer reads it. Moves are written separated by spaces: the text and CSV
// forms join them, JSON holds them as an array.
struct TListing {
  std::string TextHeader;            // the text form's lines before the column names
  std::vector<std::string> Columns;  // none: nothing is listed
  std::string JsonKinds;             // per column: n a JSON number, s a string, m the moves
  TRows Rows;
};

inline const std::vector<std::string> GameColumns = {"game",  "year",        "black", "white",
                                                     "score", "theoretical", "moves"};
inline const std::vector<std::string> TournamentGameColumns = {
    "game", "year", "tournament", "black", "white", "score", "theoretical", "moves"};
inline const std::vector<std::string> NameColumns = {"number", "name"};

// The rows of a game listing are given without the year column, which holds `year` in every
// row unless a row brings its own (a row one cell longer than `kinds`).
inline TListing Games(std::string textHeader, TRows rows, std::string kinds = "nnnnnm",
                      const std::string& year = "2002") {
  for (auto& row : rows)
    if (row.size() == kinds.size()) row.insert(row.begin() + 1, year);
  kinds.insert(kinds.begin() + 1, 'n');
  const std::vector<std::string>& columns =
      kinds.size() == GameColumns.size() ? GameColumns : TournamentGameColumns;
  return {std::move(textHeader), columns, std::move(kinds), std::move(rows)};
}

inline TListing Names(std::string textHeader, const std::vector<std::string>& names) {
  TRows rows;
  for (size_t k = 0; k < names.size(); ++k) rows.push_back({std::to_string(k), names[k]});
  return {std::move(textHeader), NameColumns, "ns", std::move(rows)};
}

inline const TListing Nothing = {};

inline std::string Joined(const std::string& moves) {
  std::string text;
  for (const char c : moves)
    if (c != ' ') text += c;
  return text;
}

// The UTF-8 of ISO-8859-1 bytes, written out here rather than taken from the program.
inline std::string FromLatin1(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

// The row with its moves joined, as text and CSV show it; names decoded with `latin1`.
inline std::vector<std::string> PlainRow(const TListing& listing,
                                         const std::vector<std::string>& row, bool latin1 = false) {
  std::vector<std::string> plain = row;
  for (size_t i = 0; i < plain.size() && i < listing.JsonKinds.size(); ++i) {
    if (listing.JsonKinds[i] == 'm') plain[i] = Joined(plain[i]);
    if (listing.JsonKinds[i] == 's' && latin1) plain[i] = FromLatin1(plain[i]);
  }
  return plain;
}

inline std::string TextListing(const TListing& listing) {
  if (listing.Columns.empty()) return "";
  const auto line = [](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) text += (i > 0 ? "\t" : "") + cells[i];
    return text + "\n";
  };
  std::string text = listing.TextHeader + line(listing.Columns);
  for (const auto& row : listing.Rows) text += line(PlainRow(listing, row));
  return text;
}

inline void ExpectCsv(const std::string& csv, const TListing& listing) {
  if (listing.Columns.empty()) {
    EXPECT_EQ(csv, "");
    return;
  }
  TRows records;
  std::string error;
  ASSERT_TRUE(dump_parsers::ParseCsv(csv, records, error)) << error << "\n" << csv;
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], listing.Columns);
  TRows expected;
  for (const auto& row : listing.Rows) expected.push_back(PlainRow(listing, row, true));
  EXPECT_EQ(TRows(records.begin() + 1, records.end()), expected);
}

// The records of a listing read back as JSON objects, one per row.
inline void ExpectObjects(const std::vector<TJson>& objects, const TListing& listing) {
  ASSERT_EQ(objects.size(), listing.Rows.size());
  for (size_t r = 0; r < listing.Rows.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const TJson& object = objects[r];
    ASSERT_EQ(object.Type, TJson::TType::Object);
    ASSERT_EQ(object.Members.size(), listing.Columns.size());
    for (size_t c = 0; c < listing.Columns.size(); ++c) {
      const auto& [name, cell] = object.Members[c];
      const std::string& expected = listing.Rows[r][c];
      EXPECT_EQ(name, listing.Columns[c]);
      switch (listing.JsonKinds[c]) {
        case 'n':
          EXPECT_EQ(cell.Type, TJson::TType::Number) << name;
          EXPECT_EQ(cell.Text, expected) << name;
          break;
        case 's':
          EXPECT_EQ(cell.Type, TJson::TType::String) << name;
          EXPECT_EQ(cell.Text, FromLatin1(expected)) << name;
          break;
        case 'm': {
          ASSERT_EQ(cell.Type, TJson::TType::Array) << name;
          std::vector<std::string> moves;
          for (const TJson& move : cell.Items) {
            EXPECT_EQ(move.Type, TJson::TType::String);
            moves.push_back(move.Text);
          }
          EXPECT_EQ(moves, Split(expected));
          break;
        }
      }
    }
  }
}

inline void ExpectJson(const std::string& json, const TListing& listing) {
  if (listing.Columns.empty()) {
    EXPECT_EQ(json, "");
    return;
  }
  ASSERT_TRUE(dump_parsers::IsUtf8(json));
  TJson value;
  std::string error;
  ASSERT_TRUE(dump_parsers::TJsonReader(json).Read(value, error)) << error << "\n" << json;
  ASSERT_EQ(value.Type, TJson::TType::Array);
  // One object to a line, between the lines of the brackets.
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), std::ptrdiff_t(listing.Rows.size()) + 2);
  ExpectObjects(value.Items, listing);
}

// JSON Lines: every line one object, nothing else.
inline void ExpectJsonLines(const std::string& jsonl, const TListing& listing) {
  ASSERT_TRUE(dump_parsers::IsUtf8(jsonl));
  std::vector<TJson> objects;
  for (size_t start = 0; start < jsonl.size();) {
    const size_t end = jsonl.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "a last line without its line feed";
    TJson value;
    std::string error;
    ASSERT_TRUE(dump_parsers::TJsonReader(jsonl.substr(start, end - start)).Read(value, error))
        << error;
    objects.push_back(std::move(value));
    start = end + 1;
  }
  ExpectObjects(objects, listing);
}

// Files, the command line that lists them, and what every format must show of them.
struct TFormatCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files;
  std::vector<std::string> Args;
  TListing Listing;
  std::string Stderr;
  int ExitStatus;
};

inline void PrintTo(const TFormatCase& c, std::ostream* out) { *out << c.Name; }

class FormsTest : public DumpTest {
 protected:
  // Lists `args` as text, CSV and JSON and checks them with --check: the same records in every
  // format, the same problems and exit status every time.
  void ExpectEveryFormat(const std::vector<std::string>& args, const TListing& listing,
                         const std::string& problems, int exitStatus) const {
    const auto run = [&](const char* option) {
      std::vector<std::string> all = {option};
      all.insert(all.end(), args.begin(), args.end());
      return RunDump(option[0] != '\0' ? all : args);
    };
    struct TForm {
      const char* Option;
      void (*Expect)(const std::string&, const TListing&);
    };
    const TForm forms[] = {
        {"", [](const std::string& out, const TListing& l) { EXPECT_EQ(out, TextListing(l)); }},
        {"--csv", ExpectCsv},
        {"--json", ExpectJson},
        {"--jsonl", ExpectJsonLines},
        {"--check", [](const std::string& out, const TListing&) { EXPECT_EQ(out, ""); }},
    };
    for (const TForm& form : forms) {
      SCOPED_TRACE(*form.Option ? form.Option : "text");
      const TDumpResult result = run(form.Option);
      form.Expect(result.Stdout, listing);
      EXPECT_EQ(result.Stderr, problems);
      EXPECT_EQ(result.ExitStatus, exitStatus);
    }
  }

  void ExpectFormatCase(const TFormatCase& c) const {
    for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
    ExpectEveryFormat(c.Args, c.Listing, c.Stderr, c.ExitStatus);
  }
};

// The cases of files listed in every format, instantiated by the files that hold them.
class FormatTest : public FormsTest, public ::testing::WithParamInterface<TFormatCase> {};

}  // namespace dump_test
