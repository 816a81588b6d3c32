// The output formats of wthor-dump byte for byte: CSV fields and JSON strings, names decoded
// from ISO-8859-1 or kept as their bytes (--raw, the C locale), and control bytes shown as \ooo
// on a terminal only.
#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dump/dump_run.h"
#include "dump/table.h"
#include "dump_fixture.h"
#include "dump_parsers.h"

namespace {

using namespace dump_test;

using dump_parsers::TJson;

// Files, arguments and the exact output expected for each. The output is compared as written,
// without the parsers, so line ends, quoting and the choice of escapes are pinned too.
std::vector<TCommandCase> ExactBytesCases() {
  // Names that strain quoting and UTF-8 checks: separators, quotes, line breaks, control bytes, a
  // lone E9, then the valid two-byte C3 A9 and a valid four-byte sequence. The last two look like
  // UTF-8 but are not: ED A0 80 encodes a surrogate and C0 AF is an overlong slash.
  const std::string awkward =
      PlayerFile({"???", "a,b", "say \"hi\"", "two\r\nlines", "tab\there", "Caf\xE9", "Caf\xC3\xA9",
                  "\x01\x7F", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC0\xAF"});
  // The literal is split after \xE8 because d and e are hexadecimal digits and would be read as
  // part of the escape. The name with C3 A9 shows that decoding does not guess: each byte becomes
  // a character of its own, two in all.
  const std::string swedish = PlayerFile({"???",
                                          "Su\xE8"
                                          "de",
                                          "Caf\xC3\xA9", "\xFF, \xA0"});
  return {
      // Names: UTF-8 decoded from ISO-8859-1, or their bytes with --raw.
      {"CsvDecodesIso8859_1",
       {{"p.jou", swedish}},
       {"--csv", "p.jou"},
       "number,name\r\n0,???\r\n1,Su\xC3\xA8"
       "de\r\n2,Caf\xC3\x83\xC2\xA9\r\n"
       "3,\"\xC3\xBF, \xC2\xA0\"\r\n",
       "",
       0},
      {"JsonDecodesIso8859_1",
       {{"p.jou", swedish}},
       {"--json", "p.jou"},
       "[\n{\"number\":0,\"name\":\"???\"},\n{\"number\":1,\"name\":\"Su\\u00e8"
       "de\"},\n"
       "{\"number\":2,\"name\":\"Caf\\u00c3\\u00a9\"},\n{\"number\":3,\"name\":\"\\u00ff, "
       "\\u00a0\"}\n]\n",
       "",
       0},
      {"TextInTheCLocaleKeepsTheBytes",
       {{"p.jou", swedish}},
       {"p.jou"},
       PlayersText(4) + "number\tname\n0\t???\n1\tSu\xE8"
                        "de\n2\tCaf\xC3\xA9\n3\t\xFF, \xA0\n",
       "",
       0},
      {"CsvOfAwkwardNamesRaw",
       {{"p.jou", awkward}},
       {"--csv", "--raw", "p.jou"},
       "number,name\r\n0,???\r\n1,\"a,b\"\r\n2,\"say \"\"hi\"\"\"\r\n3,\"two\r\nlines\"\r\n"
       "4,tab\there\r\n5,Caf\xE9\r\n6,Caf\xC3\xA9\r\n7,\x01\x7F\r\n8,\xF0\x9F\x98\x80\r\n"
       "9,\xED\xA0\x80\r\n10,\xC0\xAF\r\n",
       "",
       0},
      {"JsonOfAwkwardNamesRaw",
       {{"p.jou", awkward}},
       {"--json", "--raw", "p.jou"},
       "[\n{\"number\":0,\"name\":\"???\"},\n{\"number\":1,\"name\":\"a,b\"},\n"
       "{\"number\":2,\"name\":\"say \\\"hi\\\"\"},\n{\"number\":3,\"name\":\"two\\r\\nlines\"},\n"
       "{\"number\":4,\"name\":\"tab\\there\"},\n{\"number\":5,\"name\":\"Caf\\u00e9\"},\n"
       "{\"number\":6,\"name\":\"Caf\xC3\xA9\"},\n{\"number\":7,\"name\":\"\\u0001\x7F\"},\n"
       "{\"number\":8,\"name\":\"\xF0\x9F\x98\x80\"},\n"
       "{\"number\":9,\"name\":\"\\u00ed\\u00a0\\u0080\"},\n"
       "{\"number\":10,\"name\":\"\\u00c0\\u00af\"}\n]\n",
       "",
       0},
      {"JsonOfAnEmptyDatabase", {{"a.wtb", Database(0, "")}}, {"--json", "a.wtb"}, "[\n]\n", "", 0},
      {"JsonLinesOfAnEmptyDatabase", {{"a.wtb", Database(0, "")}}, {"--jsonl", "a.wtb"}, "", "", 0},
      {"CsvOfAnEmptyDatabase",
       {{"a.wtb", Database(0, "")}},
       {"--csv", "a.wtb"},
       "game,year,black,white,score,theoretical,moves\r\n",
       "",
       0},
  };
}

// The test itself is in command_line_test.cc.
INSTANTIATE_TEST_SUITE_P(ExactBytes, CommandTest, ::testing::ValuesIn(ExactBytesCases()),
                         TCaseName());

// Every byte from 0x20 to 0xFF in names, in every format: UTF-8 of the byte's ISO-8859-1
// character (its code point is the byte), or the byte itself with --raw and in the C locale.
TEST_F(DumpTest, NamesDecodedFromIso8859_1InEveryFormat) {
  std::vector<std::string> names = {"???"};
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (names.back().size() == 19 || names.size() == 1) names.emplace_back();
    names.back() += static_cast<char>(byte);
  }
  WriteFile("p.jou", PlayerFile(names));
  // The code points expected after decoding, which equal the byte values. Going through unsigned
  // char matters: where char is signed, 0xE9 would otherwise become a huge number.
  const auto codes = [](const std::string& bytes) {
    std::vector<uint32_t> values;
    for (const char c : bytes) values.push_back(static_cast<unsigned char>(c));
    return values;
  };
  {
    SCOPED_TRACE("json");
    const TDumpResult json = RunDump({"--json", "p.jou"});
    TJson value;
    std::string error;
    ASSERT_TRUE(dump_parsers::IsUtf8(json.Stdout));
    ASSERT_TRUE(dump_parsers::TJsonReader(json.Stdout).Read(value, error)) << error;
    // Stops the test on a wrong count, since the loop below indexes the items by the names'
    // positions.
    ASSERT_EQ(value.Items.size(), names.size());
    // Members[1] is the name; Members[0] is the number.
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(dump_parsers::CodePoints(value.Items[k].Members[1].Value.Text), codes(names[k]));
  }
  // Reads the name column back from CSV or tab-separated text, leaving out the first `skip`
  // records, which are header lines. It returns a value, so it can use EXPECT but not ASSERT,
  // which needs a function returning void.
  const auto tableNames = [](const std::string& out, char separator, size_t skip) {
    std::vector<std::string> read;
    TRows records;
    std::string error;
    if (separator == ',') {
      EXPECT_TRUE(dump_parsers::ParseCsv(out, records, error)) << error;
    } else {
      // Splitting at line feeds and at the first tab is enough here because the names hold no byte
      // below 0x20. A last line without its line feed would be dropped and show as a missing name.
      for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
           start = end + 1) {
        const std::string line = out.substr(start, end - start);
        // A header line without a tab gives the whole line twice, as npos + 1 wraps round to 0.
        // That does no harm, because those lines are skipped.
        records.push_back({line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1)});
      }
    }
    for (size_t k = skip; k < records.size(); ++k) read.push_back(records[k].back());
    return read;
  };
  const size_t textHeaderLines = 4;  // the player file's header and the column names
  // The runs that must decode: CSV does so even in the C locale, text when the locale is UTF-8.
  // The skip counts are spelled size_t{1} so that the tuples have one type, which the braced list
  // needs.
  for (const auto& [args, locale, separator, skip] :
       {std::tuple{std::vector<std::string>{"--csv", "p.jou"}, "C", ',', size_t{1}},
        std::tuple{std::vector<std::string>{"p.jou"}, "C.UTF-8", '\t', textHeaderLines}}) {
    SCOPED_TRACE(args[0] + " " + locale);
    const TDumpResult result = RunDump(args, locale);
    ASSERT_TRUE(dump_parsers::IsUtf8(result.Stdout));
    const std::vector<std::string> read = tableNames(result.Stdout, separator, skip);
    ASSERT_EQ(read.size(), names.size());
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(dump_parsers::CodePoints(read[k]), codes(names[k]));
  }
  // The runs that must keep the bytes: --raw in either form despite a UTF-8 locale, and text in
  // the C locale without being asked. The names are compared directly, not as code points, since
  // the output is not valid UTF-8.
  for (const auto& [args, locale, separator, skip] :
       {std::tuple{std::vector<std::string>{"--csv", "--raw", "p.jou"}, "C.UTF-8", ',', size_t{1}},
        std::tuple{std::vector<std::string>{"p.jou"}, "C", '\t', textHeaderLines},
        std::tuple{std::vector<std::string>{"--raw", "p.jou"}, "C.UTF-8", '\t', textHeaderLines}}) {
    SCOPED_TRACE(args[0] + " " + locale);
    EXPECT_EQ(tableNames(RunDump(args, locale).Stdout, separator, skip), names);
  }
}
// On a terminal the text forms show control bytes in names as \ooo, so that a name cannot
// drive the terminal; files and pipes get the bytes, CSV and JSON are never changed, and SVG
// always shows them escaped.
TEST_F(DumpTest, ControlBytesInNamesOnATerminal) {
  WriteFile("a.wtb", Database(1, GameRecord(1, 0, 33, {56})));
  // The name holds an escape sequence that sets the window title on common terminals, ended by the
  // bell byte, and then a tab.
  WriteFile("p.jou", PlayerFile({"???", "e\033]0;X\007\t"}));
  // Calls the program's entry point in this process, so that `terminal` can be set without a real
  // terminal. Arguments that do not start with a dash are file names and get the path of the
  // test's directory.
  const auto run = [&](const std::vector<std::string>& args, bool terminal) {
    std::vector<std::string> paths = args;
    for (std::string& arg : paths)
      if (arg[0] != '-') arg = PathOf(arg);
    std::ostringstream out, err;
    EXPECT_EQ(RunWthorDump(paths, out, err, {false, terminal}), 0) << err.str();
    return out.str();
  };
  // Each control byte becomes a backslash and three octal digits: escape 033, bell 007, tab 011.
  // The tab counts as well, since it would otherwise look like a column separator.
  const std::string escaped = "e\\033]0;X\\007\\011", raw = "e\033]0;X\007\t";
  EXPECT_EQ(run({"--players", "a.wtb", "p.jou"}, true),
            PlayersText(2) + "number\tname\n0\t???\n1\t" + escaped + "\n");
  EXPECT_EQ(run({"--players", "a.wtb", "p.jou"}, false),
            PlayersText(2) + "number\tname\n0\t???\n1\t" + raw + "\n");
  EXPECT_EQ(run({"--csv", "--players", "a.wtb", "p.jou"}, true),
            "number,name\r\n0,???\r\n1," + raw + "\r\n");
  // The diagram of a single game is a text form too, so it escapes the name. Only its beginning is
  // compared.
  EXPECT_TRUE(run({"--game=1", "a.wtb", "p.jou"}, true).starts_with(escaped + " (black) - "));
  // XML cannot hold control bytes: an SVG picture shows them escaped wherever it goes.
  for (const bool terminal : {true, false})
    EXPECT_NE(run({"--game=1", "--svg", "a.wtb", "p.jou"}, terminal)
                  .find("<title>" + escaped + " (black) - "),
              std::string::npos)
        << terminal;
}
TEST(DumpFormats, JsonStringsAndCsvFields) {
  const struct {
    std::string Bytes;
    const char* Json;
    const char* Csv;
  } cases[] = {
      {"", "\"\"", ""},
      {"plain", "\"plain\"", "plain"},
      {" spaced ", "\" spaced \"", " spaced "},
      {"a\"b", "\"a\\\"b\"", "\"a\"\"b\""},
      {"back\\slash/", "\"back\\\\slash/\"", "back\\slash/"},
      {"\b\f\x1F", "\"\\u0008\\u000c\\u001f\"", "\b\f\x1F"},
      {"cr\rlf\n", "\"cr\\rlf\\n\"", "\"cr\rlf\n\""},
      {"\xC3\xA9\xE2\x82\xAC", "\"\xC3\xA9\xE2\x82\xAC\"", "\xC3\xA9\xE2\x82\xAC"},
      {"\xC3", "\"\\u00c3\"", "\xC3"},                 // a sequence cut short
      {"\xE2\x82", "\"\\u00e2\\u0082\"", "\xE2\x82"},  // the same, longer
      {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\"", "\xF4\x90\x80\x80"},  // > U+10FFFF
      {"\xE0\x80\xAF", "\"\\u00e0\\u0080\\u00af\"", "\xE0\x80\xAF"},                 // overlong
      {"\xFF", "\"\\u00ff\"", "\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonString(c.Bytes), c.Json) << c.Bytes;
    EXPECT_EQ(CsvField(c.Bytes), c.Csv) << c.Bytes;
  }
}

}  // namespace
