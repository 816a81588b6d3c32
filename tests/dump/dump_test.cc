// wthor-dump as its users run it: the built program on real files in a fresh directory — the
// converter's output and crafted WTHOR files — listed as text, CSV and JSON, and checked. CSV and
// JSON are read back with strict parsers, so every format must give the same records.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "dump/checks.h"
#include "dump/dump_run.h"
#include "dump/table.h"
#include "dump_parsers.h"
#include "othello/board.h"
#include "run_fixture.h"
#include "support/random_game.h"
#include "support/squares.h"
#include "wthor/layout.h"

namespace {

using namespace wthorize;

using namespace wthor_dump;
using dump_parsers::TJson;
using namespace std::string_literals;

// ---- Games played by the board rules, written as GGF ----

struct TGgfGame {
  std::string MoveTags;  // "]B[f5//1.0]W[d6//1.0..." as GGS writes it, passes as PA
  std::string Moves;     // the moves without passes in a1 notation, separated by spaces
  // CountBlack of the last board. The tests expect this number as both the score and the
  // theoretical score of the game's record.
  int32_t BlackDiscs = 0;
};

// A legal game from the standard start that opens with f5 and then plays legal move number
// `pick` modulo their count; it stops after `maxMoves` moves, or when neither side can move.
TGgfGame PlayGame(size_t pick, int maxMoves = 60) {
  TGgfGame game;
  TBoard board = StandardStart;
  TSide mover = TSide::Black;
  // `played` grows on real moves alone, so passes do not use up `maxMoves`. The board starts with
  // 60 empty squares, which makes the default limit a full game.
  for (int played = 0; played < maxMoves;) {
    const std::vector<TSquare> moves = LegalMoves(board, mover);
    // A tag begins with the bracket that closes the property before it. The first one closes the
    // BO property that GgfGame leaves open, and the bracket added after the loop closes the last
    // move.
    const std::string tag = mover == TSide::Black ? "]B[" : "]W[";
    if (moves.empty()) {
      // With no move for either side the game is over and no pass is written. If the opponent can
      // still move, the pass is recorded as PA in the tags but left out of `Moves`, as WTHOR
      // records hold no passes.
      if (LegalMoves(board, OtherSide(mover)).empty()) break;
      game.MoveTags += tag + "PA";
    } else {
      // The converter turns games so that they start with f5; opening with f5 (row 5, column 6)
      // lets the tests compare its output with `Moves` directly. Otherwise pick 7 among 3 legal
      // moves takes index 7 % 3 = 1, so a given `pick` replays the same game.
      const TSquare square = played == 0 ? SquareAt(5, 6) : moves[pick % moves.size()];
      PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), square);
      game.MoveTags += tag + SquareText(square) + "//1.25";
      game.Moves += (game.Moves.empty() ? "" : " ") + SquareText(square);
      ++played;
    }
    mover = OtherSide(mover);
  }
  game.MoveTags += "]";
  game.BlackDiscs = CountBlack(board);
  return game;
}

// The board property ends without its bracket, which `MoveTags` brings along. The result tag is a
// fixed +0.000 whatever the game, while the tests expect scores that match the discs the moves
// leave.
std::string GgfGame(std::string_view black, std::string_view white, const TGgfGame& game) {
  return "(;GM[Othello]PC[GGS/os]DT[2002.03.04_05:06:07.GMT]PB[" + std::string(black) + "]PW[" +
         std::string(white) +
         "]RB[1800.00]RW[1750.00]TI[05:00//02:00]TY[8]RE[+0.000]BO[8 -------- -------- -------- "
         "---O*--- ---*O--- -------- -------- -------- *" +
         game.MoveTags + ";)";
}

// ---- WTHOR files built byte by byte ----

std::string HeaderBytes(const TWthorHeader& header) {
  // Built from iterators, so that zero bytes inside the header are kept; a conversion through a C
  // string would end at the first of them.
  const THeaderBytes bytes = EncodeHeader(header);
  return std::string(bytes.begin(), bytes.end());
}

std::string GameRecord(uint16_t black, uint16_t white, uint8_t score,
                       const std::vector<uint8_t>& moves, uint16_t tournament = 0,
                       const TBoardGeometry& board = Board8x8) {
  // Filled with zero bytes, so that a move list shorter than the record is ended by a zero byte.
  // The moves are not checked against the room in the record: at most 60 fit an 8x8 record and 96
  // a 10x10 one.
  std::string record(board.RecordSize, '\0');
  uint8_t* at = reinterpret_cast<uint8_t*>(record.data());
  PutU16(at + RecordTournament, tournament);
  PutU16(at + RecordBlackPlayer, black);
  PutU16(at + RecordWhitePlayer, white);
  at[RecordBlackScore] = score;
  // Both scores get the same value. A case that needs them to differ overwrites the theoretical
  // score's byte afterwards.
  at[RecordTheoreticalScore] = score;
  for (size_t i = 0; i < moves.size(); ++i) at[RecordMoves + i] = moves[i];
  return record;
}

std::string GameRecord10(uint16_t black, uint16_t white, uint8_t score,
                         const std::vector<uint8_t>& moves) {
  return GameRecord(black, white, score, moves, 0, Board10x10);
}

// The count and the board size go into the header without regard to the records, so contradictions
// can be built: Database(2, game) has 84 bytes where the header promises 16 + 68 * 2 = 152, and
// Database(1, game, 10) puts a 10x10 header over an 8x8 record.
std::string Database(uint32_t count, const std::string& records, uint8_t boardSize = 8) {
  TWthorHeader header = GameDatabaseHeader(count);
  header.BoardSize = boardSize;
  return HeaderBytes(header) + records;
}

// Name records of `recordSize` bytes holding the given bytes, padded with zero bytes; the header
// is the player file's, which tournament files share.
std::string NameFile(const std::vector<std::string>& names, size_t recordSize) {
  std::string bytes = HeaderBytes(PlayerFileHeader(static_cast<uint16_t>(names.size())));
  // A name must not be longer than `recordSize`, or the unsigned subtraction wraps around. A name
  // of exactly that size gets no zero byte, which the cases about records without their zero byte
  // rely on.
  for (const std::string& name : names) bytes += name + std::string(recordSize - name.size(), '\0');
  return bytes;
}

std::string PlayerFile(const std::vector<std::string>& names) {
  return NameFile(names, NameRecordSize);
}

// Differs from a player file just in the record size, 26 bytes against 20. Where the path gives no
// hint, the FileKind test expects the header's count to decide which size fits the file.
std::string TournamentFile(const std::vector<std::string>& names) {
  return NameFile(names, TournamentRecordSize);
}

// The date, year and depth are those expected for an unchanged GameDatabaseHeader; cases with
// another header spell out their text. `games` is the count in the header, which can differ from
// the number of rows listed.
std::string DatabaseText(uint32_t games, std::string_view boardSize = "8 (8x8)") {
  return "WTHOR game database\ncreated: 2002-01-01\ngames: " + std::to_string(games) +
         "\nyear of the games: 2002\nboard size: " + std::string(boardSize) + "\ndepth: 1\n";
}

std::string PlayersText(size_t names) {
  return "WTHOR player file\ncreated: 2002-12-20\nnames: " + std::to_string(names) + "\n";
}

// The date is the same as in PlayersText because NameFile gives both kinds of file the same
// header.
std::string TournamentsText(size_t tournaments) {
  return "WTHOR tournament file\ncreated: 2002-12-20\ntournaments: " + std::to_string(tournaments) +
         "\n";
}

const std::string TryHelp = "Try 'wthor-dump --help' for more information.\n";

// ---- What a listing holds, in every format ----

using TRows = std::vector<std::vector<std::string>>;

// A listing as a consumer reads it. Moves are written separated by spaces: the text and CSV
// forms join them, JSON holds them as an array.
struct TListing {
  std::string TextHeader;            // the text form's lines before the column names
  std::vector<std::string> Columns;  // none: nothing is listed
  // "nnssnnm" describes a game table with player names: game and year as numbers, black and white
  // as strings, two scores as numbers, then the moves. PlainRow reads the same letters to decide
  // which cells to join or decode.
  std::string JsonKinds;             // per column: n a JSON number, s a string, m the moves
  TRows Rows;
};

const std::vector<std::string> GameColumns = {"game",  "year",        "black", "white",
                                              "score", "theoretical", "moves"};
// The table when a tournament file is among the files given; its column stands between the year
// and the players.
const std::vector<std::string> TournamentGameColumns = {"game",  "year",  "tournament",  "black",
                                                        "white", "score", "theoretical", "moves"};
const std::vector<std::string> NameColumns = {"number", "name"};

// The rows of a game listing are given without the year column, which holds `year` in every
// row unless a row brings its own (a row one cell longer than `kinds`).
TListing Games(std::string textHeader, TRows rows, std::string kinds = "nnnnnm",
               const std::string& year = "2002") {
  // Must run before `kinds` gets its own letter for the year, since the lengths are compared. With
  // six kinds, the row {"1", "1", "0", "33", "33", "f5 d6"} becomes {"1", "2002", "1", "0", ...},
  // while a row of seven cells keeps the year it brought.
  for (auto& row : rows)
    if (row.size() == kinds.size()) row.insert(row.begin() + 1, year);
  kinds.insert(kinds.begin() + 1, 'n');
  // The length tells the two tables apart: seven letters, with the year counted, mean the table
  // without a tournament column. Other lengths select the one with it, so its kinds must come to
  // eight.
  const std::vector<std::string>& columns =
      kinds.size() == GameColumns.size() ? GameColumns : TournamentGameColumns;
  return {std::move(textHeader), columns, std::move(kinds), std::move(rows)};
}

TListing Names(std::string textHeader, const std::vector<std::string>& names) {
  TRows rows;
  // Names are numbered from 0 in file order, the same numbers by which game records refer to them.
  for (size_t k = 0; k < names.size(); ++k) rows.push_back({std::to_string(k), names[k]});
  return {std::move(textHeader), NameColumns, "ns", std::move(rows)};
}

// Stands for an empty standard output, for refused files and for --check. It differs from a
// listing without rows, for which the text and CSV forms still print column names and JSON its
// brackets.
const TListing Nothing = {};

std::string Joined(const std::string& moves) {
  std::string text;
  for (const char c : moves)
    if (c != ' ') text += c;
  return text;
}

std::vector<std::string> Split(const std::string& moves) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < moves.size()) {
    // `find` gives npos for the last item, and the minimum turns that into the text's length. For
    // "f5 d6" the items end at 2 and 5; then `start` is 6, past the end, and the loop stops. An
    // empty text gives no items.
    const size_t end = std::min(moves.find(' ', start), moves.size());
    items.push_back(moves.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The UTF-8 of ISO-8859-1 bytes, written out here rather than taken from the program.
std::string FromLatin1(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // Code points below 0xC0 share the lead byte 0xC2 and the rest 0xC3: byte 0xA0 becomes C2
      // A0, and byte 0xE9 becomes C3 A9.
      text += static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

// The row with its moves joined, as text and CSV show it; names decoded with `latin1`.
std::vector<std::string> PlainRow(const TListing& listing, const std::vector<std::string>& row,
                                  bool latin1 = false) {
  std::vector<std::string> plain = row;
  // Number cells stay as they are. Names keep their bytes unless `latin1` is set: CSV output is
  // decoded, whereas the text form in the C locale, in which RunDump runs by default, shows the
  // bytes of the file.
  for (size_t i = 0; i < plain.size() && i < listing.JsonKinds.size(); ++i) {
    if (listing.JsonKinds[i] == 'm') plain[i] = Joined(plain[i]);
    if (listing.JsonKinds[i] == 's' && latin1) plain[i] = FromLatin1(plain[i]);
  }
  return plain;
}

// Builds the exact bytes of the text form: header lines, column names, then the rows with tabs
// between cells. Names are not decoded, so the result fits a run in the C locale.
std::string TextListing(const TListing& listing) {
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

// Compares parsed records rather than bytes, so this check does not fix which fields are quoted;
// CommandCases and the JsonStringsAndCsvFields test pin that down.
void ExpectCsv(const std::string& csv, const TListing& listing) {
  if (listing.Columns.empty()) {
    EXPECT_EQ(csv, "");
    return;
  }
  TRows records;
  std::string error;
  ASSERT_TRUE(dump_parsers::ParseCsv(csv, records, error)) << error << "\n" << csv;
  // Stops here on an empty result, because the lines below take the first record as the header and
  // the others from `begin() + 1`.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], listing.Columns);
  TRows expected;
  for (const auto& row : listing.Rows) expected.push_back(PlainRow(listing, row, true));
  EXPECT_EQ(TRows(records.begin() + 1, records.end()), expected);
}

// The records of a listing read back as JSON objects, one per row.
void ExpectObjects(const std::vector<TJson>& objects, const TListing& listing) {
  // Fatal, like the checks of type and member count below, because the loops index `objects` and
  // `Members` by the rows and columns of the listing.
  ASSERT_EQ(objects.size(), listing.Rows.size());
  for (size_t r = 0; r < listing.Rows.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const TJson& object = objects[r];
    ASSERT_EQ(object.Type, TJson::TType::Object);
    ASSERT_EQ(object.Members.size(), listing.Columns.size());
    for (size_t c = 0; c < listing.Columns.size(); ++c) {
      // Members are taken by position, so their order in the object must be that of the columns,
      // not just their names.
      const auto& [name, cell] = object.Members[c];
      const std::string& expected = listing.Rows[r][c];
      EXPECT_EQ(name, listing.Columns[c]);
      switch (listing.JsonKinds[c]) {
        case 'n':
          EXPECT_EQ(cell.Type, TJson::TType::Number) << name;
          // Compared as text, so a number has to be written exactly as in the table: 33.0 or 3.3e1
          // would fail for 33.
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
          // A row's moves "f5 [19] d6 [90]" are expected as four strings, so bytes that are no
          // square must keep their place in the array.
          EXPECT_EQ(moves, Split(expected));
          break;
        }
      }
    }
  }
}

void ExpectJson(const std::string& json, const TListing& listing) {
  // A refused file must print nothing at all, whereas a listing without rows still has its two
  // bracket lines.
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
void ExpectJsonLines(const std::string& jsonl, const TListing& listing) {
  ASSERT_TRUE(dump_parsers::IsUtf8(jsonl));
  std::vector<TJson> objects;
  // A line has to hold one whole JSON value, so an empty line fails in the reader. With no rows
  // the output must be empty, which also covers `Nothing` without a case of its own.
  for (size_t start = 0; start < jsonl.size();) {
    const size_t end = jsonl.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "a last line without its line feed";
    TJson value;
    std::string error;
    // The reader views a temporary string that lives until the end of this statement. `value` owns
    // its texts, so it can be moved into the list afterwards.
    ASSERT_TRUE(dump_parsers::TJsonReader(jsonl.substr(start, end - start)).Read(value, error))
        << error;
    objects.push_back(std::move(value));
    start = end + 1;
  }
  ExpectObjects(objects, listing);
}

struct TDumpResult {
  std::string Stdout, Stderr;
  int ExitStatus = -1;
};

// Stands between the files a test writes and what it expects: RunDump makes a single run, and
// ExpectEveryFormat repeats a command line in five forms on the same files and compares the three
// results of each run.
class DumpTest : public TempDirTest {
 protected:
  // Runs wthor-dump in the directory in the locale `locale`, its standard error captured in a
  // file.
  TDumpResult RunDump(const std::vector<std::string>& args, const std::string& locale = "C") const {
    // The program becomes $0 and the arguments "$@", so the shell passes spaces, quotes and
    // control bytes on unchanged. `locale` is pasted into the script and must be a plain word.
    // With exec the program replaces the shell, so the exit status is its own.
    std::vector<std::string> shell = {
        "-c", "LC_ALL=" + locale + "; export LC_ALL; exec \"$0\" \"$@\" 2>dump-stderr",
        WTHOR_DUMP_BINARY};
    shell.insert(shell.end(), args.begin(), args.end());
    const TProgramResult result = Run("/bin/sh", shell);
    // Read after the run has ended. The redirection empties the file at the start of a run, so
    // messages of an earlier run in the same test do not carry over.
    return {result.Stdout, ReadFile("dump-stderr"), result.ExitStatus};
  }

  // Lists `args` as text, CSV and JSON and checks them with --check: the same records in every
  // format, the same problems and exit status every time.
  void ExpectEveryFormat(const std::vector<std::string>& args, const TListing& listing,
                         const std::string& problems, int exitStatus) const {
    const auto run = [&](const char* option) {
      std::vector<std::string> all = {option};
      all.insert(all.end(), args.begin(), args.end());
      // The text form has no option of its own. An empty string must not be passed on, because the
      // program would get it as one more argument.
      return RunDump(option[0] != '\0' ? all : args);
    };
    // Plain function pointers are enough: the lambdas below capture nothing and convert to them,
    // next to the named functions ExpectCsv, ExpectJson and ExpectJsonLines.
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
    // The files stay the same between the runs. Problems and exit status must not depend on the
    // format, so even --check, which lists nothing, has to report the same lines.
    for (const TForm& form : forms) {
      SCOPED_TRACE(*form.Option ? form.Option : "text");
      const TDumpResult result = run(form.Option);
      form.Expect(result.Stdout, listing);
      EXPECT_EQ(result.Stderr, problems);
      EXPECT_EQ(result.ExitStatus, exitStatus);
    }
  }
};

// ---- Round trips through the converter ----

// The example archive shipped with the project: the four complete games it holds, turned to
// start with f5 (the second starts with d3, the third with c4 and holds a pass).
TEST_F(DumpTest, ListsTheExampleGames) {
  // Read in binary mode so that the copy in the test's directory has the same bytes as the
  // archive; the converter then runs on the copy.
  std::ifstream in(WTHORIZE_SOURCE_DIR "/examples/ggs-2002-sample.ggf", std::ios::binary);
  WriteFile("ggs-2002-sample.ggf", std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_EQ(RunWthorize().ExitStatus, 0);
  // With the player file beside the database, the black and white columns show names instead of
  // numbers. The moves are joined without separators, and the pass in the third game leaves no
  // mark among them.
  const TDumpResult result = RunDump({"GGS_2002.wtb", "GGS.JOU"});
  EXPECT_EQ(
      result.Stdout,
      DatabaseText(4) + "game\tyear\tblack\twhite\tscore\ttheoretical\tmoves\n" +
          "1\t2002\tAlice\tbob\t20\t20\tf5f6e6f4g6d7c3c5d3g4c6c4e8g7f3c7h4b2g5h3b4f2e7e3g8a4c2c8b5"
          "d6a2c1b1h8d1a5h2e2b7a6g3f7g2h5d2b6h7g1h6a1a7d8f1h1b3e1b8a8a3f8\n"
          "2\t2002\tbob\tcarol_the_great\t35\t35\tf5f4e3f6g6g5c5c3c4d2e2h7e6d3g4c6c1d1b5f3g3b4c7"
          "b1a3a6f7h3a4e7f2h4e1c8d7d8h5a5e8b2b8g8h2g1a1b7b3g7a7a2h8d6g2c2f8f1h1h6b6a8\n"
          "3\t2002\tAlice\tbob\t44\t44\tf5f4c3f6g4b2d6d3f7c6b6h4a1g6c5c7g5c4c2a6h6e7d7d8h3d2e2f8"
          "f3b1c8b5e8g3g8e6b3g2c1h2f2a3h1g7b4b7h8e3a7a4h5e1f1a2d1h7a5g1b8a8\n"
          "4\t2002\tdave\tAlice\t40\t40\tf5f6d3e3f7c6d6c4f4g5h4c7f3c5d7e6b4d8b5g2e7a5g3d2d1f2g1b3"
          "b6e2c2c3a2h2b2g7g4g6a6h6e8a7g8e1b7c1a4a3a8f8f1b8b1h5h7h3h1h8c8\n");
  EXPECT_EQ(result.Stderr, "");
  EXPECT_EQ(result.ExitStatus, 0);
}

TEST_F(DumpTest, ListsWhatTheConverterWroteInEveryFormat) {
  // `unfinished` stops after 20 moves. The expected listings hold two games, so it is left out,
  // yet its players Carol and Dave keep their numbers 3 and 4 in the player file.
  const TGgfGame first = PlayGame(0), second = PlayGame(7), unfinished = PlayGame(3, 20);
  // 26 letters, more than a 20-byte name record can hold beside its zero byte, so 19 of them are
  // expected back.
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  WriteFile("games.ggf", GgfGame("Alice", "Bob", first) + "\n" +
                             GgfGame("Carol", "Dave", unfinished) + "\n" +
                             GgfGame(longName, "ALICE", second) + "\n");
  ASSERT_EQ(RunWthorize().ExitStatus, 0);

  // Builds a row without the year, which Games adds. The two scores are equal, both Black's discs
  // at the end of the game.
  const auto row = [](int number, std::string black, std::string white, const TGgfGame& game) {
    const std::string score = std::to_string(game.BlackDiscs);
    return std::vector<std::string>{std::to_string(number), black, white, score, score, game.Moves};
  };
  {
    SCOPED_TRACE("named");
    ExpectEveryFormat(
        {"GGS_2002.wtb", "GGS.JOU"},
        Games(DatabaseText(2),
              {row(1, "Alice", "Bob", first), row(2, "ABCDEFGHIJKLMNOPQRS", "Alice", second)},
              "nssnnm"),
        "", 0);
  }
  {
    // Without the player file the cells hold numbers, which JSON writes as numbers, hence the
    // default kinds. The long name is player 5 after Carol and Dave, and "ALICE" is player 1:
    // names that differ in case alone are one player, listed in the spelling that came first.
    SCOPED_TRACE("numbered");
    ExpectEveryFormat({"GGS_2002.wtb"},
                      Games(DatabaseText(2), {row(1, "1", "2", first), row(2, "5", "1", second)}),
                      "", 0);
  }
  {
    SCOPED_TRACE("players");
    ExpectEveryFormat(
        {"GGS.JOU"},
        Names(PlayersText(6), {"???", "Alice", "Bob", "Carol", "Dave", "ABCDEFGHIJKLMNOPQRS"}), "",
        0);
  }
}

// ---- Crafted files, in every format ----

struct TFormatCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files;
  // May hold options as well as files. ExpectEveryFormat puts the option of the format in front,
  // so a case must not bring a format of its own.
  std::vector<std::string> Args;
  TListing Listing;
  std::string Stderr;
  int ExitStatus;
};

// An entry gives name, files, arguments, listing, standard error and exit status, in that order.
// The status is 1 where a problem is reported and 0 otherwise, in step with an empty standard
// error.
std::vector<TFormatCase> FormatCases() {
  const std::string alice = PlayerFile({"???", "Alice"});
  // Alice (player 1) as Black against player 0 with 33 discs. On the 8x8 board a move byte is 10 *
  // row + column: 56 is row 5, column 6, so f5, and 64 is d6.
  const std::string game = GameRecord(1, 0, 33, {56, 64});
  const std::string openCup = TournamentFile({"Open", "Cup"});
  // 25 bytes leave room for exactly one zero byte in a 26-byte record, the longest name that is
  // still well formed. With "2" appended it fills the record, and the problem is reported.
  const std::string name25 = "Championnat de France 202";
  // The sizeof of a literal counts its terminating zero, so 26 stands for 25 characters.
  static_assert(sizeof "Championnat de France 202" == 26);

  std::string manyBadGames, manyMessages;
  TRows manyRows;
  // 102 games with one bad move byte each give 102 problems, of which 100 are printed and the
  // other 2 summed up in a last line. The limit applies to messages alone: the 102 rows are still
  // listed.
  for (int k = 1; k <= 102; ++k) {
    manyBadGames += GameRecord(0, 0, 0, {19});
    manyRows.push_back({std::to_string(k), "0", "0", "0", "0", "[19]"});
    if (k <= 100)
      manyMessages += "wthor-dump: a.wtb: game " + std::to_string(k) +
                      ": move 1 is the byte 19, which is no square\n";
  }
  std::vector<std::string> manyTournaments;
  for (int k = 0; k < 500; ++k) manyTournaments.push_back("Tournament " + std::to_string(k));

  // In the order of the fields: created 1998-07-31, 1 game, no names, games of 1997, board size 0,
  // which is listed as 8x8, and depth 0.
  const TWthorHeader otherProducer = {19, 98, 7, 31, 1, 0, 1997, 0, 0, 0, 0};
  TWthorHeader noDate = GameDatabaseHeader(1);
  // A date of four zero bytes counts as no date and is accepted. A single zero, as in the case
  // DayZero, is refused.
  noDate.Century = noDate.Year = noDate.Month = noDate.Day = 0;
  // Takes the bytes by value, so the shared strings such as `alice` stay intact for the other
  // cases. Offsets 2 and 3 are the month and day of the creation date.
  const auto withHeaderByte = [](std::string bytes, size_t offset, uint8_t value) {
    bytes[offset] = static_cast<char>(value);
    return bytes;
  };
  // The s suffix makes a std::string of the whole literal; as a C string it would end at the first
  // zero byte. Its third byte is 'N', code 78, which explains the month 78 in the expected
  // message.
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"s;
  TWthorHeader of2001 = GameDatabaseHeader(2);
  of2001.GamesYear = 2001;
  // GameRecord sets both scores to 30; the byte is then changed so that just the theoretical score
  // breaks the limit of 64.
  std::string theoretical65 = GameRecord(1, 0, 30, {56});
  theoretical65[RecordTheoreticalScore] = 65;
  // With several databases the text form adds a "file:" line after the title of each header. The
  // title of `text` is cut off at its first line feed and written anew in front of that line.
  const auto fileText = [](const std::string& name, const std::string& text) {
    return "WTHOR game database\nfile: " + name + "\n" + text.substr(text.find('\n') + 1);
  };
  // Its first three bytes are '(', ';' and 'G'. Read as a header, year 59 passes and month 71, the
  // code of 'G', is the first value refused.
  const std::string ggf =
      "(;GM[Othello]PC[GGS/os]DT[2002.03.04_05:06:07.GMT]PB[a]PW[b]TY[8]RE[+0.000];)\n";

  return {
      // Well-formed files of the converter's kind and of others.
      {"Named",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}},
       {"a.wtb", "p.jou"},
       Games(DatabaseText(1), {{"1", "Alice", "???", "33", "33", "f5 d6"}}, "nssnnm"),
       "",
       0},
      {"OtherProducerBoardSize0ByContent",
       {{"games.dat", HeaderBytes(otherProducer) + GameRecord(3, 4, 64, {56, 46, 35})}},
       {"games.dat"},
       Games("WTHOR game database\ncreated: 1998-07-31\ngames: 1\nyear of the games: 1997\n"
             "board size: 0 (8x8)\ndepth: 0\n",
             {{"1", "3", "4", "64", "64", "f5 f4 e3"}}, "nnnnnm", "1997"),
       "",
       0},
      {"NoCreationDate",
       {{"a.wtb", HeaderBytes(noDate) + game}},
       {"a.wtb"},
       Games("WTHOR game database\ncreated: 0000-00-00\ngames: 1\nyear of the games: 2002\n"
             "board size: 8 (8x8)\ndepth: 1\n",
             {{"1", "1", "0", "33", "33", "f5 d6"}}),
       "",
       0},
      {"EmptyDatabase", {{"a.wtb", Database(0, "")}}, {"a.wtb"}, Games(DatabaseText(0), {}), "", 0},
      {"PlayerFileByContent",
       {{"names.bin", alice}},
       {"names.bin"},
       Names(PlayersText(2), {"???", "Alice"}),
       "",
       0},
      {"TournamentFileByContent",
       {{"events.bin", openCup}},
       {"events.bin"},
       Names(TournamentsText(2), {"Open", "Cup"}),
       "",
       0},
      {"NamesThatNeedQuotingInCsv",
       {{"p.jou", PlayerFile({"???", "Smith, John", "say \"hi\"", "Zo\xC3\xAB", ""})}},
       {"p.jou"},
       Names(PlayersText(5), {"???", "Smith, John", "say \"hi\"", "Zo\xC3\xAB", ""}),
       "",
       0},

      // Tournament files, alone and naming the tournaments of games.
      {"TournamentFileOfNoRecords",
       {{"t.trn", TournamentFile({})}},
       {"t.trn"},
       Names(TournamentsText(0), {}),
       "",
       0},
      {"TournamentFileOfOneRecord",
       {{"t.trn", TournamentFile({"Open"})}},
       {"t.trn"},
       Names(TournamentsText(1), {"Open"}),
       "",
       0},
      {"TournamentFileOfManyRecords",
       {{"WTHOR.TRN", TournamentFile(manyTournaments)}},
       {"WTHOR.TRN"},
       Names(TournamentsText(500), manyTournaments),
       "",
       0},
      {"TournamentNameOf25Bytes",
       {{"t.trn", TournamentFile({"Open", name25})}},
       {"t.trn"},
       Names(TournamentsText(2), {"Open", name25}),
       "",
       0},
      {"TournamentNameWithoutItsZeroByte",
       {{"t.trn", TournamentFile({"Open", name25 + "2"})}},
       {"t.trn"},
       Names(TournamentsText(2), {"Open", name25 + "2"}),
       "wthor-dump: t.trn: tournament 1: no zero byte in its 26-byte record\n",
       1},
      {"TournamentFileShorterThanItsCount",
       {{"t.trn", openCup.substr(0, 16 + 26)}},
       {"t.trn"},
       Names(TournamentsText(2), {"Open"}),
       "wthor-dump: t.trn: file size 42 does not match the tournament count 2 of the header "
       "(16 + 26 * 2 = 68 bytes)\n",
       1},
      {"GamesWithTheirTournaments",
       {{"a.wtb", Database(2, GameRecord(1, 0, 33, {56}, 1) + GameRecord(0, 1, 30, {56}, 0))},
        {"t.trn", openCup}},
       {"a.wtb", "t.trn"},
       Games(DatabaseText(2),
             {{"1", "Cup", "1", "0", "33", "33", "f5"}, {"2", "Open", "0", "1", "30", "30", "f5"}},
             "nsnnnnm"),
       "",
       0},
      {"AllThreeFilesInAnyOrder",
       {{"a.wtb", Database(1, GameRecord(1, 0, 33, {56}, 1))},
        {"p.jou", alice},
        {"t.trn", openCup}},
       {"t.trn", "a.wtb", "p.jou"},
       Games(DatabaseText(1), {{"1", "Cup", "Alice", "???", "33", "33", "f5"}}, "nsssnnm"),
       "",
       0},
      {"TournamentOutsideTheTournamentFile",
       {{"a.wtb", Database(1, GameRecord(1, 0, 33, {56}, 7))}, {"t.trn", openCup}},
       {"a.wtb", "t.trn"},
       Games(DatabaseText(1), {{"1", "7", "1", "0", "33", "33", "f5"}}, "nsnnnnm"),
       "wthor-dump: a.wtb: game 1: tournament number 7 is outside the tournament file (2 "
       "tournaments)\n"
       "wthor-dump: a.wtb and t.trn do not belong together: 1 game names a tournament number "
       "beyond the 2 names of t.trn\n",
       1},

      // Several game databases: one table in the order given, the year from each header.
      {"SeveralDatabases",
       {{"WTH_2002.wtb", Database(1, game)},
        {"WTH_2001.wtb",
         HeaderBytes(of2001) + GameRecord(0, 1, 40, {56, 46}) + GameRecord(1, 1, 20, {56})},
        {"p.jou", alice}},
       {"WTH_2002.wtb", "p.jou", "WTH_2001.wtb"},
       Games(fileText("WTH_2002.wtb", DatabaseText(1)) +
                 fileText("WTH_2001.wtb",
                          "WTHOR game database\ncreated: 2002-01-01\ngames: 2\n"
                          "year of the games: 2001\nboard size: 8 (8x8)\ndepth: 1\n"),
             {{"1", "2002", "Alice", "???", "33", "33", "f5 d6"},
              {"1", "2001", "???", "Alice", "40", "40", "f5 f4"},
              {"2", "2001", "Alice", "Alice", "20", "20", "f5"}},
             "nssnnm"),
       "",
       0},
      {"SeveralDatabasesWithTheirProblems",
       {{"a.wtb", Database(1, GameRecord(7, 0, 33, {56}))},
        {"b.wtb", Database(2, GameRecord(0, 9, 33, {56}) + GameRecord(8, 8, 33, {56}))},
        {"p.jou", alice}},
       {"a.wtb", "b.wtb", "--check", "p.jou"},
       Nothing,
       "wthor-dump: a.wtb: game 1: black player number 7 is outside the player file (2 names)\n"
       "wthor-dump: a.wtb and p.jou do not belong together: 1 game names a player number beyond "
       "the 2 names of p.jou\n"
       "wthor-dump: b.wtb: game 1: white player number 9 is outside the player file (2 names)\n"
       "wthor-dump: b.wtb: game 2: black player number 8 is outside the player file (2 names)\n"
       "wthor-dump: b.wtb: game 2: white player number 8 is outside the player file (2 names)\n"
       "wthor-dump: b.wtb and p.jou do not belong together: 2 games name a player number beyond "
       "the 2 names of p.jou\n",
       1},

      // One part of several files; the others are checked all the same.
      {"PlayersOfSeveralFiles",
       {{"a.wtb", Database(1, GameRecord(1, 9, 33, {56}))}, {"p.jou", alice}},
       {"--players", "a.wtb", "p.jou"},
       Names(PlayersText(2), {"???", "Alice"}),
       "wthor-dump: a.wtb: game 1: white player number 9 is outside the player file (2 names)\n"
       "wthor-dump: a.wtb and p.jou do not belong together: 1 game names a player number beyond "
       "the 2 names of p.jou\n",
       1},
      {"TournamentsOfSeveralFiles",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}, {"t.trn", openCup}},
       {"a.wtb", "p.jou", "t.trn", "--tournaments"},
       Names(TournamentsText(2), {"Open", "Cup"}),
       "",
       0},
      {"GamesOfSeveralFiles",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}},
       {"--games", "p.jou", "a.wtb"},
       Games(DatabaseText(1), {{"1", "Alice", "???", "33", "33", "f5 d6"}}, "nssnnm"),
       "",
       0},
      {"PlayersBeforeTournamentsWithoutADatabase",
       {{"p.jou", alice}, {"t.trn", TournamentFile({name25 + "2"})}},
       {"t.trn", "p.jou"},
       Names(PlayersText(2), {"???", "Alice"}),
       "wthor-dump: t.trn: tournament 0: no zero byte in its 26-byte record\n",
       1},

      // Malformed records: listed as far as they can be read.
      {"FewerRecordsThanTheHeaderCounts",
       {{"a.wtb", Database(2, game)}},
       {"a.wtb"},
       Games(DatabaseText(2), {{"1", "1", "0", "33", "33", "f5 d6"}}),
       "wthor-dump: a.wtb: file size 84 does not match the game count 2 of the header "
       "(16 + 68 * 2 = 152 bytes)\n",
       1},
      {"PlayerFileShorterThanItsCount",
       {{"p.jou", alice.substr(0, 36)}},
       {"p.jou"},
       Names(PlayersText(2), {"???"}),
       "wthor-dump: p.jou: file size 36 does not match the name count 2 of the header "
       "(16 + 20 * 2 = 56 bytes)\n",
       1},
      {"PlayerOutsideThePlayerFile",
       {{"a.wtb", Database(1, GameRecord(1, 5, 10, {56}))}, {"p.jou", alice}},
       {"a.wtb", "p.jou"},
       Games(DatabaseText(1), {{"1", "Alice", "5", "10", "10", "f5"}}, "nssnnm"),
       "wthor-dump: a.wtb: game 1: white player number 5 is outside the player file (2 names)\n"
       "wthor-dump: a.wtb and p.jou do not belong together: 1 game names a player number beyond "
       "the 2 names of p.jou\n",
       1},
      {"MoveBytesThatAreNoSquare",
       {{"a.wtb", Database(1, GameRecord(0, 0, 0, {56, 19, 64, 90}))}},
       {"a.wtb"},
       Games(DatabaseText(1), {{"1", "0", "0", "0", "0", "f5 [19] d6 [90]"}}),
       "wthor-dump: a.wtb: game 1: move 2 is the byte 19, which is no square\n"
       "wthor-dump: a.wtb: game 1: move 4 is the byte 90, which is no square\n",
       1},
      {"AMoveByteAfterTheEndOfTheMoves",
       {{"a.wtb", Database(1, GameRecord(0, 0, 0, {56, 64, 0, 0, 45}))}},
       {"a.wtb"},
       Games(DatabaseText(1), {{"1", "0", "0", "0", "0", "f5 d6"}}),
       "wthor-dump: a.wtb: game 1: move byte 5 is 45, after the zero byte at 3 that ends the "
       "moves\n",
       1},
      {"AScoreAbove64",
       {{"a.wtb", Database(1, GameRecord(0, 0, 70, {56}))}},
       {"a.wtb"},
       Games(DatabaseText(1), {{"1", "0", "0", "70", "70", "f5"}}),
       "wthor-dump: a.wtb: game 1: black's score 70 is more than 64 discs\n"
       "wthor-dump: a.wtb: game 1: the theoretical score 70 is more than 64 discs\n",
       1},
      {"ATheoreticalScoreAbove64",
       {{"a.wtb", Database(1, theoretical65)}},
       {"a.wtb"},
       Games(DatabaseText(1), {{"1", "1", "0", "30", "65", "f5"}}),
       "wthor-dump: a.wtb: game 1: the theoretical score 65 is more than 64 discs\n",
       1},
      {"ANameRecordWithoutItsZeroByte",
       {{"a.wtb", Database(1, game)}, {"p.jou", PlayerFile({"???", "ABCDEFGHIJKLMNOPQRST"})}},
       {"a.wtb", "p.jou"},
       Games(DatabaseText(1), {{"1", "ABCDEFGHIJKLMNOPQRST", "???", "33", "33", "f5 d6"}},
             "nssnnm"),
       "wthor-dump: p.jou: name 1: no zero byte in its 20-byte record\n",
       1},
      {"MoreProblemsThanAreShown",
       {{"a.wtb", Database(102, manyBadGames)}},
       {"a.wtb"},
       Games(DatabaseText(102), manyRows),
       manyMessages + "wthor-dump: a.wtb: 2 more problems not shown\n",
       1},

      // 10x10 databases: 104-byte records, squares 12 * row + column.
      {"A10x10Database",
       {{"a.wtb", Database(2,
                           GameRecord10(1, 0, 100, {13, 130, 22, 121, 67}) +
                               GameRecord10(0, 1, 51, std::vector<uint8_t>(96, 130)),
                           10)},
        {"p.jou", alice}},
       {"a.wtb", "p.jou"},
       Games(DatabaseText(2, "10 (10x10)"),
             {{"1", "Alice", "???", "100", "100", "a1 j10 j1 a10 g5"},
              {"2", "???", "Alice", "51", "51",
               [] {
                 // The 96 move bytes are all 130, so no zero byte ends the list. The same square
                 // 96 times raises no problem, since a listing decodes the bytes without replaying
                 // the game.
                 std::string moves = "j10";
                 for (int k = 1; k < 96; ++k) moves += " j10";
                 return moves;
               }()}},
             "nssnnm"),
       "",
       0},
      {"A10x10DatabaseWithProblems",
       {{"a.wtb", Database(1,
                           GameRecord10(0, 0, 101,
                                        [] {
                                          // On the 10x10 board 88 is 12 * 7 + 4, so d7. The bytes
                                          // 12, 11 and 131 would be columns 0, 11 and 11, which
                                          // are no squares, and the zero ends the moves at byte 5.
                                          std::vector<uint8_t> moves = {88, 12, 11, 131, 0};
                                          moves.resize(96);
                                          // Index 95 is move byte 96, the last of the record. 13
                                          // would be a1, but after the zero byte it is reported as
                                          // a stray byte and not listed.
                                          moves[95] = 13;
                                          return moves;
                                        }()),
                           10)}},
       {"a.wtb"},
       Games(DatabaseText(1, "10 (10x10)"), {{"1", "0", "0", "101", "101", "d7 [12] [11] [131]"}}),
       "wthor-dump: a.wtb: game 1: black's score 101 is more than 100 discs\n"
       "wthor-dump: a.wtb: game 1: the theoretical score 101 is more than 100 discs\n"
       "wthor-dump: a.wtb: game 1: move 2 is the byte 12, which is no square\n"
       "wthor-dump: a.wtb: game 1: move 3 is the byte 11, which is no square\n"
       "wthor-dump: a.wtb: game 1: move 4 is the byte 131, which is no square\n"
       "wthor-dump: a.wtb: game 1: move byte 96 is 13, after the zero byte at 5 that ends the "
       "moves\n",
       1},

      // Files that cannot be WTHOR files at all: one line, nothing listed.
      {"ATextFile",
       {{"notes.txt", "These are my notes on the games of 2021.\n"}},
       {"notes.txt"},
       Nothing,
       "wthor-dump: notes.txt: not a WTHOR file (year 104 of its century in the creation date)\n",
       1},
      {"AGgfFileByMistake",
       {{"games.ggf", ggf}},
       {"games.ggf"},
       Nothing,
       "wthor-dump: games.ggf: not a WTHOR file (month 71 in the creation date)\n",
       1},
      {"AnImage",
       {{"board.wtb", png}},
       {"board.wtb"},
       Nothing,
       "wthor-dump: board.wtb: not a WTHOR file (month 78 in the creation date)\n",
       1},
      {"AnEmptyFile",
       {{"a.wtb", ""}},
       {"a.wtb"},
       Nothing,
       "wthor-dump: a.wtb: not a WTHOR file (an empty file)\n",
       1},
      {"AnEmptyTournamentFile",
       {{"t.trn", ""}},
       {"t.trn"},
       Nothing,
       "wthor-dump: t.trn: not a WTHOR file (an empty file)\n",
       1},
      {"AFileOf15Bytes",
       {{"a.wtb", Database(0, "").substr(0, 15)}},
       {"a.wtb"},
       Nothing,
       "wthor-dump: a.wtb: not a WTHOR file (15 bytes, too few for the 16-byte header)\n",
       1},
      {"MonthThirteen",
       {{"a.wtb", withHeaderByte(Database(1, game), 2, 13)}},
       {"a.wtb"},
       Nothing,
       "wthor-dump: a.wtb: not a WTHOR file (month 13 in the creation date)\n",
       1},
      {"DayZero",
       {{"p.jou", withHeaderByte(alice, 3, 0)}},
       {"p.jou"},
       Nothing,
       "wthor-dump: p.jou: not a WTHOR file (day 0 in the creation date)\n",
       1},
      {"AnUnknownBoardSize",
       {{"a.wtb", Database(1, game, 6)}},
       {"a.wtb"},
       Nothing,
       "wthor-dump: a.wtb: not a WTHOR file (board size 6, not 0, 8 or 10)\n",
       1},
      {"APartialRecord",
       {{"a.wtb", Database(1, game.substr(0, 30))}},
       {"a.wtb"},
       Nothing,
       "wthor-dump: a.wtb: not a WTHOR file (46 bytes: not the 16-byte header and whole 68-byte "
       "game records)\n",
       1},
      {"A10x10HeaderOver8x8Records",
       {{"a.wtb", Database(1, game, 10)}},
       {"a.wtb"},
       Nothing,
       "wthor-dump: a.wtb: not a WTHOR file (84 bytes: not the 16-byte header and whole 104-byte "
       "game records)\n",
       1},
      {"APartialTournamentRecord",
       {{"t.trn", openCup.substr(0, 16 + 30)}},
       {"t.trn"},
       Nothing,
       "wthor-dump: t.trn: not a WTHOR file (46 bytes: not the 16-byte header and whole 26-byte "
       "tournament records)\n",
       1},
      {"ATextFileAmongWthorFiles",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}, {"notes.txt", "Notes\n"}},
       {"a.wtb", "notes.txt", "p.jou"},
       Nothing,
       "wthor-dump: notes.txt: not a WTHOR file (6 bytes, too few for the 16-byte header)\n",
       1},
  };
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// case would be printed as raw bytes.
void PrintTo(const TFormatCase& c, std::ostream* out) { *out << c.Name; }

class FormatTest : public DumpTest, public ::testing::WithParamInterface<TFormatCase> {};

// Files are written before the first of the five runs and not changed between them.
TEST_P(FormatTest, ListsTheSameRecordsInEveryFormat) {
  const TFormatCase& c = GetParam();
  for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
  ExpectEveryFormat(c.Args, c.Listing, c.Stderr, c.ExitStatus);
}

// The case's name becomes part of the test's name, so it must be unique in the list and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dump, FormatTest, ::testing::ValuesIn(FormatCases()),
                         [](const auto& test) { return std::string(test.param.Name); });

// ---- The command line, and the exact bytes of CSV and JSON ----

struct TCommandCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files;
  std::vector<std::string> Args;
  // Compared byte for byte, unlike the listings of FormatTest, so quoting, escapes and line ends
  // count here.
  std::string Stdout, Stderr;
  int ExitStatus;
};

// The exit status tells three outcomes apart: 2 for a wrong command line, 1 for a file that cannot
// be read, 0 for success. Output that depends on how a name is quoted, escaped or decoded is
// written out in full.
std::vector<TCommandCase> CommandCases() {
  const std::string alice = PlayerFile({"???", "Alice"});
  const std::string game = GameRecord(1, 0, 33, {56, 64});
  // Names that test quoting and decoding: comma, quotes, a line break, a tab, an ISO-8859-1 byte,
  // valid UTF-8 of two and four bytes, control bytes, and two sequences that are no UTF-8, an
  // encoded surrogate and an overlong form.
  const std::string awkward =
      PlayerFile({"???", "a,b", "say \"hi\"", "two\r\nlines", "tab\there", "Caf\xE9", "Caf\xC3\xA9",
                  "\x01\x7F", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC0\xAF"});
  // The literal is split after \xE8 because a hex escape takes in the hex digits that follow it,
  // here the d and e. The third name holds UTF-8 bytes, which decoding as ISO-8859-1 turns into
  // two characters.
  const std::string swedish = PlayerFile({"???",
                                          "Su\xE8"
                                          "de",
                                          "Caf\xC3\xA9", "\xFF, \xA0"});
  const auto usage = [](const std::string& message) {
    return "wthor-dump: " + message + "\n" + TryHelp;
  };
  // Most wrong command lines name files that the case does not create: the options are judged
  // before a file is opened. Cases that depend on the kinds of the files, such as TwoPlayerFiles,
  // do write them.
  return {
      // Wrong command lines: getopt_long's words, then the line that points to --help.
      {"NoArguments", {}, {}, "", usage("no file given"), 2},
      {"OnlyOptions", {}, {"--csv"}, "", usage("no file given"), 2},
      {"AnUnknownOption", {}, {"--xml", "a.wtb"}, "", usage("unrecognized option '--xml'"), 2},
      {"AnUnknownOptionWithAnArgument",
       {},
       {"--xml=1", "a.wtb"},
       "",
       usage("unrecognized option '--xml=1'"),
       2},
      {"AnUnknownShortOption", {}, {"-hq", "a.wtb"}, "", usage("invalid option -- 'q'"), 2},
      {"AnAmbiguousOption",
       {},
       {"--js", "a.wtb"},
       "",
       usage("option '--js' is ambiguous; possibilities: '--json' '--jsonl'"),
       2},
      {"AnArgumentNotAllowed",
       {},
       {"--csv=yes", "a.wtb"},
       "",
       usage("option '--csv' doesn't allow an argument"),
       2},
      {"AnArgumentMissing",
       {},
       {"a.wtb", "--game"},
       "",
       usage("option '--game' requires an argument"),
       2},
      {"ANoGameNumber",
       {},
       {"--game=0", "a.wtb"},
       "",
       usage("invalid argument '0' for '--game': give the game's number, from 1"),
       2},
      {"ABoardWithoutItsMove",
       {},
       {"--board", "3", "a.wtb"},
       "",
       usage(
           "invalid argument '3' for '--board': give GAME:MOVE, the game from 1, the move from 0"),
       2},
      {"CsvAndJson",
       {},
       {"--csv", "--json", "a.wtb"},
       "",
       usage("options '--csv' and '--json' exclude each other"),
       2},
      {"TwoParts",
       {},
       {"--games", "--players", "a.wtb"},
       "",
       usage("options '--games' and '--players' exclude each other"),
       2},
      {"AGameAndAFormat",
       {},
       {"--game=1", "--csv", "a.wtb"},
       "",
       usage("options '--game' and '--csv' exclude each other"),
       2},
      {"SvgAlone",
       {},
       {"--svg", "a.wtb"},
       "",
       usage("option '--svg' needs '--game' or '--board'"),
       2},
      {"AControlByteInAnOption",
       {},
       {"--x\033]0;T\007", "a.wtb"},
       "",
       usage("unrecognized option '--x\\033]0;T\\007'"),
       2},
      {"TwoPlayerFiles",
       {{"a.jou", alice}, {"b.jou", alice}},
       {"a.jou", "b.jou"},
       "",
       usage("a.jou and b.jou are both player files; give at most one player file and one "
             "tournament file"),
       2},
      {"APartWithoutItsFile",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}},
       {"--tournaments", "a.wtb", "p.jou"},
       "",
       usage("'--tournaments' needs a tournament file among the files"),
       2},
      {"AGameOfTwoDatabases",
       {{"a.wtb", Database(1, game)}, {"b.wtb", Database(1, game)}},
       {"--game=1", "a.wtb", "b.wtb"},
       "",
       usage("'--game' needs one game database among the files, not 2"),
       2},

      // Files that cannot be read: the converter's input reading, regular files only.
      {"AMissingFile",
       {},
       {"none.wtb"},
       "",
       "wthor-dump: cannot open none.wtb: No such file or directory\n",
       1},
      {"AMissingPlayerFile",
       {{"a.wtb", Database(1, game)}},
       {"a.wtb", "none.jou"},
       "",
       "wthor-dump: cannot open none.jou: No such file or directory\n",
       1},
      {"ADirectory",
       {},
       {"."},
       "",
       "wthor-dump: cannot open .: Not a regular file: it is a directory\n",
       1},
      {"ADevice",
       {},
       {"/dev/null"},
       "",
       "wthor-dump: cannot open /dev/null: Not a regular file: it is a character device\n",
       1},
      {"DoubleDashEndsTheOptions",
       {{"--csv", alice}},
       {"--json", "--", "--csv"},
       "[\n{\"number\":0,\"name\":\"???\"},\n{\"number\":1,\"name\":\"Alice\"}\n]\n",
       "",
       0},
      {"AnOptionAfterTheFilesAndAPrefix",
       {{"p.jou", alice}},
       {"p.jou", "--jsonl", "--pl"},
       "{\"number\":0,\"name\":\"???\"}\n{\"number\":1,\"name\":\"Alice\"}\n",
       "",
       0},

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

void PrintTo(const TCommandCase& c, std::ostream* out) { *out << c.Name; }

class CommandTest : public DumpTest, public ::testing::WithParamInterface<TCommandCase> {};

// One run for a case, in the C locale, with the files written first. A FormatTest case, by
// contrast, goes through five runs and parsers.
TEST_P(CommandTest, PrintsAndExitsAsExpected) {
  const TCommandCase& c = GetParam();
  for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
  const TDumpResult result = RunDump(c.Args);
  EXPECT_EQ(result.Stdout, c.Stdout);
  EXPECT_EQ(result.Stderr, c.Stderr);
  EXPECT_EQ(result.ExitStatus, c.ExitStatus);
}

INSTANTIATE_TEST_SUITE_P(Dump, CommandTest, ::testing::ValuesIn(CommandCases()),
                         [](const auto& test) { return std::string(test.param.Name); });

// --help names every column that a listing can have.
TEST_F(DumpTest, HelpListsTheColumns) {
  const TDumpResult help = RunDump({"--help"});
  EXPECT_EQ(help.Stdout.substr(0, help.Stdout.find('\n') + 1),
            "Usage: wthor-dump [OPTION]... FILE...\n");
  EXPECT_TRUE(help.Stdout.ends_with("\nReport bugs to: the wthorize project's issue tracker.\n"));
  // `end` is set in the condition, so the loop stops when no line feed is left. The limit of 79
  // does not count the line feed.
  for (size_t start = 0, end; (end = help.Stdout.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << help.Stdout.substr(start, end - start);
  EXPECT_EQ(help.Stderr, "");
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_EQ(RunDump({"-h"}).Stdout, help.Stdout);

  // Files without records: their CSV is the header record alone, so the column names come from the
  // program itself. With the database the table has the tournament column, and the tournament file
  // alone gives number and name.
  WriteFile("a.wtb", Database(0, ""));
  WriteFile("t.trn", TournamentFile({}));
  for (const auto& args : {std::vector<std::string>{"--csv", "a.wtb", "t.trn"},
                           std::vector<std::string>{"--csv", "t.trn"}}) {
    TRows records;
    std::string error;
    ASSERT_TRUE(dump_parsers::ParseCsv(RunDump(args).Stdout, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    // A column must stand in an indented help line followed by a space, either first or after one
    // other word, so a mention in running text further along a line does not count.
    for (const std::string& column : records[0])
      EXPECT_TRUE(std::regex_search(help.Stdout, std::regex("\n +(\\w+ +)?" + column + " ")))
          << column;
  }
}

TEST_F(DumpTest, Version) {
  const TDumpResult version = RunDump({"--version"});
  // regex_match has to cover the whole output, so an extra line fails. The version is matched as
  // three numbers, so a new release does not break the test.
  EXPECT_TRUE(std::regex_match(
      version.Stdout,
      std::regex("wthor-dump \\(wthorize\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"
                 "Copyright \\(C\\) 2026 the wthorize developers\\.\n"
                 "License MIT: see the LICENSE file that comes with this program\\.\n"
                 "This is free software: you are free to change and redistribute it\\.\n"
                 "There is NO WARRANTY, to the extent permitted by law\\.\n")))
      << version.Stdout;
  EXPECT_EQ(version.ExitStatus, 0);
}

// Every byte from 0x20 to 0xFF in names, in every format: UTF-8 of the byte's ISO-8859-1
// character (its code point is the byte), or the byte itself with --raw and in the C locale.
TEST_F(DumpTest, NamesDecodedFromIso8859_1InEveryFormat) {
  std::vector<std::string> names = {"???"};
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (names.back().size() == 19 || names.size() == 1) names.emplace_back();
    names.back() += static_cast<char>(byte);
  }
  WriteFile("p.jou", PlayerFile(names));
  const auto codes = [](const std::string& bytes) {
    std::vector<uint32_t> values;
    // The cast comes first because a negative char would otherwise turn into a huge code instead
    // of a value from 0x80 to 0xFF.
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
    ASSERT_EQ(value.Items.size(), names.size());
    // The name is the second member of an object, after the number. Code points are compared with
    // byte values, which are equal for ISO-8859-1 characters.
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(dump_parsers::CodePoints(value.Items[k].Members[1].Value.Text), codes(names[k]));
  }
  const auto tableNames = [](const std::string& out, char separator, size_t skip) {
    std::vector<std::string> read;
    TRows records;
    std::string error;
    if (separator == ',') {
      EXPECT_TRUE(dump_parsers::ParseCsv(out, records, error)) << error;
    } else {
      for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
           start = end + 1) {
        const std::string line = out.substr(start, end - start);
        // Splits at the first tab. A header line without a tab gives npos + 1 = 0 and so the whole
        // line as its second cell; that does no harm, as `skip` leaves those lines out.
        records.push_back({line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1)});
      }
    }
    for (size_t k = skip; k < records.size(); ++k) read.push_back(records[k].back());
    return read;
  };
  const size_t textHeaderLines = 4;  // the player file's header and the column names
  // The two forms that decode names: CSV even in the C locale, and text in a UTF-8 locale. `skip`
  // is 1 for the CSV header record and 4 for text.
  for (const auto& [args, locale, separator, skip] :
       {std::tuple{std::vector<std::string>{"--csv", "p.jou"}, "C", ',', size_t{1}},
        std::tuple{std::vector<std::string>{"p.jou"}, "C.UTF-8", '\t', textHeaderLines}}) {
    SCOPED_TRACE(args[0] + " " + locale);
    const TDumpResult result = RunDump(args, locale);
    // CodePoints presumes valid UTF-8, so the test must stop here if the output is not.
    ASSERT_TRUE(dump_parsers::IsUtf8(result.Stdout));
    const std::vector<std::string> read = tableNames(result.Stdout, separator, skip);
    ASSERT_EQ(read.size(), names.size());
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(dump_parsers::CodePoints(read[k]), codes(names[k]));
  }
  // The forms that keep the bytes: --raw in CSV and text, and plain text in the C locale. The
  // result is compared with the names themselves, without going through code points.
  for (const auto& [args, locale, separator, skip] :
       {std::tuple{std::vector<std::string>{"--csv", "--raw", "p.jou"}, "C.UTF-8", ',', size_t{1}},
        std::tuple{std::vector<std::string>{"p.jou"}, "C", '\t', textHeaderLines},
        std::tuple{std::vector<std::string>{"--raw", "p.jou"}, "C.UTF-8", '\t', textHeaderLines}}) {
    SCOPED_TRACE(args[0] + " " + locale);
    EXPECT_EQ(tableNames(RunDump(args, locale).Stdout, separator, skip), names);
  }
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here. The program
// has to find out what the file is without such a wait, or the test would hang.
TEST_F(DumpTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(Run("/usr/bin/mkfifo", {"a.wtb"}).ExitStatus, 0);
  const TDumpResult result = RunDump({"a.wtb"});
  EXPECT_EQ(result.Stderr, "wthor-dump: cannot open a.wtb: Not a regular file: it is a FIFO\n");
  EXPECT_EQ(result.ExitStatus, 1);
}

// On a terminal the text forms show control bytes in names as \ooo, so that a name cannot
// drive the terminal; files and pipes get the bytes, and CSV and JSON are never changed.
TEST_F(DumpTest, ControlBytesInNamesOnATerminal) {
  WriteFile("a.wtb", Database(1, GameRecord(1, 0, 33, {56})));
  WriteFile("p.jou", PlayerFile({"???", "e\033]0;X\007\t"}));
  // Calls the program's function in this process with a flag for the terminal, because the output
  // of a started program is captured and so does not go to a terminal.
  const auto run = [&](const std::vector<std::string>& args, bool terminal) {
    std::vector<std::string> paths = args;
    // The call runs in the test's own working directory, not in the fresh one, so arguments that
    // are not options are turned into full paths.
    for (std::string& arg : paths)
      if (arg[0] != '-') arg = PathOf(arg);
    std::ostringstream out, err;
    EXPECT_EQ(RunWthorDump(paths, out, err, {false, terminal}), 0) << err.str();
    return out.str();
  };
  // The control bytes in octal are escape 033, bell 007 and tab 011. The tab is escaped too,
  // although the text form uses tabs itself between cells.
  const std::string escaped = "e\\033]0;X\\007\\011", raw = "e\033]0;X\007\t";
  EXPECT_EQ(run({"--players", "a.wtb", "p.jou"}, true),
            PlayersText(2) + "number\tname\n0\t???\n1\t" + escaped + "\n");
  EXPECT_EQ(run({"--players", "a.wtb", "p.jou"}, false),
            PlayersText(2) + "number\tname\n0\t???\n1\t" + raw + "\n");
  EXPECT_EQ(run({"--csv", "--players", "a.wtb", "p.jou"}, true),
            "number,name\r\n0,???\r\n1," + raw + "\r\n");
  EXPECT_TRUE(run({"--game=1", "a.wtb", "p.jou"}, true).starts_with(escaped + " (black) - "));
}

// ---- One game as players read it ----

std::vector<uint8_t> MoveCodes(const std::string& moves) {
  std::vector<uint8_t> codes;
  // "f5" gives 10 * 5 + 6 = 56. Reads one digit for the row, so it serves the 8x8 board alone.
  for (const std::string& move : Split(moves))
    codes.push_back(static_cast<uint8_t>(10 * (move[1] - '0') + (move[0] - 'a' + 1)));
  return codes;
}

// The position after the first `count` of `moves`, by the board rules, and the side to move
// ('X', 'O', or '-' when neither can).
std::pair<TBoard, char> Replayed(const std::vector<uint8_t>& moves, size_t count) {
  TBoard board = StandardStart;
  TSide mover = TSide::Black;
  for (size_t k = 0; k < count; ++k) {
    // The move list has no mark for a pass, so it is inferred: when the side to move has no legal
    // move, the next move belongs to the other side. Without this step the colours would be wrong
    // from the first pass on.
    if (LegalMoves(board, mover).empty()) mover = OtherSide(mover);
    PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), TSquare{moves[k]});
    mover = OtherSide(mover);
  }
  // Settles a pass after the last replayed move. If the other side cannot move either, the second
  // test finds no moves and the result is '-'.
  if (LegalMoves(board, mover).empty()) mover = OtherSide(mover);
  const char next = LegalMoves(board, mover).empty() ? '-' : mover == TSide::Black ? 'X' : 'O';
  return {board, next};
}

// A legal game with a pass in it, Black's discs as its score; and the square of each move.
struct TPictureGame {
  TGgfGame Game;
  std::vector<uint8_t> Codes;
  size_t PassBefore = 0;  // the move that follows the first pass
};

// Tries pick 0, 1, 2 and so on until a game holds a pass. PlayGame depends on its arguments alone,
// so the same game is found in every run.
TPictureGame GameWithAPass() {
  for (size_t pick = 0;; ++pick) {
    const TGgfGame game = PlayGame(pick);
    const size_t pass = game.MoveTags.find("PA");
    if (pass == std::string::npos) continue;
    // A move such as f5//1.25 has two slashes and a pass has none, so half the slashes before the
    // pass is the number of moves played. With 40 slashes that is 20, and the move after the pass
    // is number 21.
    const size_t before =
        static_cast<size_t>(std::count(game.MoveTags.begin(),
                                       game.MoveTags.begin() + static_cast<ptrdiff_t>(pass), '/') /
                            2);
    return {game, MoveCodes(game.Moves), before + 1};
  }
}

class PictureTest : public DumpTest {
 protected:
  // The base set-up runs before the first WriteFile, which writes into the fixture's directory.
  // The game with the pass is number 2 in the database; game 1 is a short one with another score,
  // so a picture of the wrong game would show.
  void SetUp() override {
    DumpTest::SetUp();
    Played = GameWithAPass();
    WriteFile("a.wtb",
              Database(2, GameRecord(0, 0, 10, {56}) +
                              GameRecord(1, 2, static_cast<uint8_t>(Played.Game.BlackDiscs),
                                         Played.Codes, 1)));
    // The white player's name holds the ISO-8859-1 byte F6, which comes out as F6 or as C3 B6
    // depending on form and locale.
    WriteFile("p.jou", PlayerFile({"???", "Alice", "B\xF6rje"}));
    // The ampersand and angle brackets have to be written as entities in an SVG title, while the
    // text forms show them as they are.
    WriteFile("t.trn", TournamentFile({"Open", "Cup & <Final>"}));
  }

  // `white` is a parameter because the bytes of that name depend on the output under test. The
  // other parts are plain ASCII and the same in text and SVG.
  std::string Summary(const std::string& white) const {
    const std::string score = std::to_string(Played.Game.BlackDiscs);
    return "Alice (black) - " + white + " (white), Cup & <Final>, 2002: score " + score +
           ", theoretical " + score;
  }

  TPictureGame Played;
};

TEST_F(PictureTest, TranscriptAsText) {
  std::string expected = Summary("B\xC3\xB6rje") + "\n    a  b  c  d  e  f  g  h\n";
  std::vector<std::string> cells(64, "-");
  // Cells are indexed row by row from a1: d4 is 3 * 8 + 3 = 27 and e5 is 4 * 8 + 4 = 36.
  cells[27] = cells[36] = "O";  // d4, e5
  cells[28] = cells[35] = "X";  // e4, d5
  // Puts each move's number on its square: f5, code 56, goes to cell (5 - 1) * 8 + 6 - 1 = 37.
  // Moves fall on empty squares, so the four discs of the start stay visible.
  for (size_t k = 0; k < Played.Codes.size(); ++k)
    cells[(Played.Codes[k] / 10 - 1) * 8 + Played.Codes[k] % 10 - 1] = std::to_string(k + 1);
  for (int row = 0; row < 8; ++row) {
    expected += " " + std::to_string(row + 1);
    for (int column = 0; column < 8; ++column) {
      // Cells are right-aligned to three characters. Move numbers reach 60 at most, so the padding
      // is at least one space.
      const std::string& cell = cells[size_t(row * 8 + column)];
      expected += std::string(3 - cell.size(), ' ') + cell;
    }
    expected += "\n";
  }
  const TDumpResult result = RunDump({"--game=2", "a.wtb", "p.jou", "t.trn"}, "C.UTF-8");
  EXPECT_EQ(result.Stdout, expected);
  EXPECT_EQ(result.Stderr, "");
  EXPECT_EQ(result.ExitStatus, 0);
}

// The position after every move of the game, the start, the move after a pass and the end
// included, against the board rules.
TEST_F(PictureTest, PositionsAsText) {
  // Runs up to and including the number of moves, so that both the start and the final position
  // are covered.
  for (size_t count = 0; count <= Played.Codes.size(); ++count) {
    SCOPED_TRACE(count);
    const auto [board, next] = Replayed(Played.Codes, count);
    // The start has no move before it, and index count - 1 would wrap around there.
    const std::string moveName = count == 0 ? "" : SquareText(TSquare{Played.Codes[count - 1]});
    std::string expected =
        Summary("B\xF6rje") + "\n" +
        (count == 0 ? "the start" : "after move " + std::to_string(count) + " (" + moveName + ")") +
        ": " +
        (next == 'X'   ? "Black to move"
         : next == 'O' ? "White to move"
                       : "neither side can move") +
        "\n   a b c d e f g h\n";
    int black = 0, white = 0;
    for (int row = 1; row <= 8; ++row) {
      expected += " " + std::to_string(row);
      for (int column = 1; column <= 8; ++column) {
        const TCell cell = board[SquareAt(row, column)];
        // The comparisons add 0 or 1, so the counts for the last line are taken from the same
        // cells that are printed.
        black += cell == Black;
        white += cell == White;
        expected += cell == Black ? " X" : cell == White ? " O" : " -";
      }
      expected += " " + std::to_string(row) + "\n";
    }
    expected +=
        "   a b c d e f g h\nX " + std::to_string(black) + ", O " + std::to_string(white) + "\n";
    // Runs in the C locale, so the expected summary has the name with its raw byte F6. The
    // option's argument is given as a word of its own here, and with an equals sign in the SVG
    // test.
    const TDumpResult result =
        RunDump({"--board", "2:" + std::to_string(count), "a.wtb", "p.jou", "t.trn"});
    EXPECT_EQ(result.Stdout, expected);
    EXPECT_EQ(result.ExitStatus, 0);
  }
  // PlayGame stops at a full board or when neither side can move, so after the last move nobody
  // may be left to move. This makes sure that the loop has met the "neither side can move" line.
  EXPECT_EQ(Replayed(Played.Codes, Played.Codes.size()).second, '-');
}

// The SVG pictures read back as XML: the board's coordinates, each disc where the board rules
// put it, each move number on its square, the summary as the title.
TEST_F(PictureTest, SvgPictures) {
  // Uses EXPECT throughout, because GoogleTest's ASSERT macros need a function that returns
  // nothing and this lambda returns the picture.
  const auto read = [&](const std::vector<std::string>& args) {
    const TDumpResult result = RunDump(args);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_TRUE(dump_parsers::IsUtf8(result.Stdout));
    dump_parsers::TXml svg;
    std::string error;
    EXPECT_TRUE(dump_parsers::TXmlReader(result.Stdout).Read(svg, error)) << error;
    return svg;
  };
  // The squares by the centres of their coordinates: column letters above, row numbers beside.
  struct TSquares {
    // Keyed by the attribute texts, so a disc or a number is placed by having the same x as a
    // column letter and the same y as a row number. No scale or square size is assumed, but the
    // coordinates must be written alike.
    std::map<std::string, int> Column, Row;
    std::string Title;
    std::map<int, std::string> Discs, Moves;  // by square index, row by row from a1
  };
  const auto squares = [](const dump_parsers::TXml& svg) {
    TSquares out;
    EXPECT_EQ(svg.Name, "svg");
    EXPECT_EQ(svg.Attribute("xmlns"), "http://www.w3.org/2000/svg");
    // The first pass collects the coordinates and the title. The second needs both maps complete,
    // so the order of the elements in the picture does not matter.
    for (const auto& child : svg.Children)
      if (child.Attribute("class") == "coordinate") {
        const bool letter = std::isalpha(static_cast<unsigned char>(child.Text[0]));
        (letter ? out.Column : out.Row)[child.Attribute(letter ? "x" : "y")] =
            letter ? child.Text[0] - 'a' : std::stoi(child.Text) - 1;
      } else if (child.Name == "title") {
        out.Title = child.Text;
      }
    // Eight distinct positions each; two letters at the same x would fall on one key and fail
    // here.
    EXPECT_EQ(out.Column.size(), 8u);
    EXPECT_EQ(out.Row.size(), 8u);
    for (const auto& child : svg.Children) {
      const bool disc = child.Name == "circle", move = child.Attribute("class") == "move";
      if (!disc && !move) continue;
      const std::string x = child.Attribute(disc ? "cx" : "x"),
                        y = child.Attribute(disc ? "cy" : "y");
      // Checked before the lookup, because operator[] would silently insert an unknown position as
      // index 0 and place the disc in row 1 or column a.
      EXPECT_TRUE(out.Column.count(x) && out.Row.count(y)) << x << "," << y;
      const int index = out.Row[y] * 8 + out.Column[x];
      if (disc) {
        EXPECT_TRUE(child.Attribute("class") == "disc black" ||
                    child.Attribute("class") == "disc white");
        out.Discs[index] = child.Attribute("class") == "disc black" ? "X" : "O";
      } else {
        out.Moves[index] = child.Text;
      }
    }
    return out;
  };

  const TSquares transcript = squares(read({"--game=2", "--svg", "a.wtb", "p.jou", "t.trn"}));
  // An SVG title is UTF-8 even though this run is in the C locale, where the text form keeps the
  // byte F6.
  EXPECT_EQ(transcript.Title, Summary("B\xC3\xB6rje"));
  // A transcript shows just the four discs of the start; the moves appear as numbers on their
  // squares.
  EXPECT_EQ(transcript.Discs,
            (std::map<int, std::string>{{27, "O"}, {28, "X"}, {35, "X"}, {36, "O"}}));
  std::map<int, std::string> moves;
  for (size_t k = 0; k < Played.Codes.size(); ++k)
    moves[(Played.Codes[k] / 10 - 1) * 8 + Played.Codes[k] % 10 - 1] = std::to_string(k + 1);
  EXPECT_EQ(transcript.Moves, moves);

  // The start, the position after the move that follows the pass, and the end. The middle one goes
  // wrong if the pass is overlooked, since that move would then turn discs for the wrong side.
  for (const size_t count : {size_t{0}, Played.PassBefore, Played.Codes.size()}) {
    SCOPED_TRACE(count);
    const TSquares position =
        squares(read({"--board=2:" + std::to_string(count), "--svg", "a.wtb", "p.jou", "t.trn"}));
    const TBoard board = Replayed(Played.Codes, count).first;
    std::map<int, std::string> discs;
    for (int index = 0; index < 64; ++index) {
      const TCell cell = board[SquareAt(index / 8 + 1, index % 8 + 1)];
      if (cell != Empty) discs[index] = cell == Black ? "X" : "O";
    }
    EXPECT_EQ(position.Discs, discs);
    // A position has discs but no move numbers, the reverse of the transcript. Its title goes on
    // after the summary with "; " and more text.
    EXPECT_TRUE(position.Moves.empty());
    EXPECT_TRUE(position.Title.starts_with(Summary("B\xC3\xB6rje") + "; ")) << position.Title;
  }
}

TEST_F(DumpTest, PicturesOfOddGames) {
  // Game 1 plays f5 twice. Game 2 follows f5 with a1, which White may not play; since a board is
  // replayed just as far as asked, --board=2:1 still works there while 2:2 is refused.
  WriteFile("a.wtb", Database(2, GameRecord(0, 0, 10, {56, 56}) + GameRecord(0, 0, 10, {56, 11})));
  // 13, 67 and 130 are a1, g5 and j10 by 12 * row + column. a1 is no legal opening, yet the
  // transcript is expected, so on this board the moves are numbered without being replayed.
  WriteFile("b.wtb", Database(1, GameRecord10(0, 0, 51, {13, 67, 130}), 10));
  const struct {
    std::vector<std::string> Args;
    std::string Stdout, Stderr;
    int ExitStatus;
  } cases[] = {
      {{"--game=3", "a.wtb"}, "", "wthor-dump: a.wtb: no game 3: the database holds 2 games\n", 1},
      {{"--game=1", "a.wtb"},
       "",
       "wthor-dump: a.wtb: game 1: move 2 (f5) falls on a square already taken\n",
       1},
      {{"--board=2:2", "a.wtb"},
       "",
       "wthor-dump: a.wtb: game 2: move 2 (a1) cannot be played by White\n",
       1},
      {{"--board=2:1", "a.wtb"},
       "player 0 (black) - player 0 (white), tournament 0, 2002: score 10, theoretical 10\n"
       "after move 1 (f5): White to move\n"
       "   a b c d e f g h\n 1 - - - - - - - - 1\n 2 - - - - - - - - 2\n 3 - - - - - - - - 3\n"
       " 4 - - - O X - - - 4\n 5 - - - X X X - - 5\n 6 - - - - - - - - 6\n"
       " 7 - - - - - - - - 7\n 8 - - - - - - - - 8\n   a b c d e f g h\nX 4, O 1\n",
       "",
       0},
      {{"--board=1:3", "a.wtb"},
       "",
       "wthor-dump: a.wtb: game 1: move 3 asked for, but the game has 2 moves\n",
       1},
      {{"--board=1:0", "b.wtb"},
       "",
       "wthor-dump: b.wtb: '--board' replays games of the 8x8 board only\n",
       1},
      // 10x10: the four discs of its centre, a1..j10.
      {{"--game=1", "b.wtb"},
       "player 0 (black) - player 0 (white), tournament 0, 2002: score 51, theoretical 51\n"
       "    a  b  c  d  e  f  g  h  i  j\n"
       " 1  1  -  -  -  -  -  -  -  -  -\n 2  -  -  -  -  -  -  -  -  -  -\n"
       " 3  -  -  -  -  -  -  -  -  -  -\n 4  -  -  -  -  -  -  -  -  -  -\n"
       " 5  -  -  -  -  O  X  2  -  -  -\n 6  -  -  -  -  X  O  -  -  -  -\n"
       " 7  -  -  -  -  -  -  -  -  -  -\n 8  -  -  -  -  -  -  -  -  -  -\n"
       " 9  -  -  -  -  -  -  -  -  -  -\n10  -  -  -  -  -  -  -  -  -  3\n",
       "",
       0},
  };
  // A request that cannot be drawn prints nothing on standard output, one line on standard error,
  // and exits with 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    const TDumpResult result = RunDump(c.Args);
    EXPECT_EQ(result.Stdout, c.Stdout);
    EXPECT_EQ(result.Stderr, c.Stderr);
    EXPECT_EQ(result.ExitStatus, c.ExitStatus);
  }
}

// The README's examples that run the build tree's programs from examples/ run as they are
// written, in a copy of the source tree's examples/ beside this build's programs; the quick
// start's conversion comes first in the README and makes the files the others look into.
TEST_F(DumpTest, TheReadmeExamplesRunWhereTheySay) {
  std::ifstream readme(WTHORIZE_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::vector<std::string> examples;
  // Takes lines indented by four spaces and captures the command up to its closing bracket, so
  // whatever follows it on the line is not run.
  const std::regex example(R"(^    (\(cd examples && \.\./build/default/[^)]*\)).*)");
  for (std::string line; std::getline(readme, line);)
    if (std::smatch match; std::regex_match(line, match, example)) examples.push_back(match[1]);
  // Guards against a pattern that no longer fits the README: without a least number, a loop over
  // no examples would pass.
  ASSERT_GE(examples.size(), 6u);
  EXPECT_EQ(examples[0], "(cd examples && ../build/default/wthorize)");

  std::ifstream in(WTHORIZE_SOURCE_DIR "/examples/ggs-2002-sample.ggf", std::ios::binary);
  ASSERT_EQ(Run("/bin/mkdir", {"-p", "examples", "build"}).ExitStatus, 0);
  WriteFile("examples/ggs-2002-sample.ggf", std::string(std::istreambuf_iterator<char>(in), {}));
  // The directory that holds the tested program. The link build/default points to it, so the
  // relative paths of the README work wherever the build tree lies; wthorize has to be in the same
  // directory.
  const std::string binaries =
      std::string(WTHOR_DUMP_BINARY).substr(0, std::string(WTHOR_DUMP_BINARY).rfind('/'));
  ASSERT_EQ(Run("/bin/ln", {"-s", binaries, "build/default"}).ExitStatus, 0);
  // Run in the README's order, since the later commands read the files that the first one writes.
  // Just the exit status is checked, not the output.
  for (const std::string& command : examples) {
    SCOPED_TRACE(command);
    const TProgramResult result = Run("/bin/sh", {"-c", command});
    EXPECT_EQ(result.ExitStatus, 0);
  }
  EXPECT_FALSE(ReadFile("examples/GGS_2002.wtb").empty());
}

// ---- The decoding rules on their own ----

TEST(DumpChecks, SquaresInA1Notation) {
  // The codes around the edges of both boards: on 8x8, 19 and 20 lie between h1 and a2; on 10x10,
  // 23 and 24 lie between j1 and a2. Code 88 appears twice, as h8 by 10 * row + column and as d7
  // by 12 * row + column.
  const struct {
    const TBoardGeometry& Board;
    uint8_t Code;
    const char* Text;
  } cases[] = {
      {Board8x8, 11, "a1"},     {Board8x8, 18, "h1"},       {Board8x8, 81, "a8"},
      {Board8x8, 88, "h8"},     {Board8x8, 56, "f5"},       {Board8x8, 34, "d3"},
      {Board8x8, 10, "[10]"},   {Board8x8, 19, "[19]"},     {Board8x8, 20, "[20]"},
      {Board8x8, 89, "[89]"},   {Board8x8, 91, "[91]"},     {Board8x8, 255, "[255]"},
      {Board8x8, 0, "[0]"},     {Board10x10, 13, "a1"},     {Board10x10, 22, "j1"},
      {Board10x10, 121, "a10"}, {Board10x10, 130, "j10"},   {Board10x10, 67, "g5"},
      {Board10x10, 88, "d7"},   {Board10x10, 12, "[12]"},   {Board10x10, 23, "[23]"},
      {Board10x10, 24, "[24]"}, {Board10x10, 131, "[131]"}, {Board10x10, 133, "[133]"},
      {Board10x10, 11, "[11]"},
  };
  // The code is printed as an int, because a uint8_t would go to the stream as a character.
  for (const auto& c : cases)
    EXPECT_EQ(SquareName(c.Board, c.Code), c.Text) << c.Board.Size << " " << int{c.Code};
}

// Every square of each board, in row order, fills the move bytes: no byte is taken for a zero
// byte or a code of the other board.
TEST(DumpChecks, EveryMoveByteOfBothBoards) {
  for (const TBoardGeometry* board : {&Board8x8, &Board10x10}) {
    std::string bytes, expected;
    // Fills the move bytes in row order and stops when they are full: 60 of 64 squares on the 8x8
    // board, up to d8, and 96 of 100 on the 10x10 board, up to f10.
    for (unsigned row = 1; row <= board->Size; ++row)
      for (unsigned column = 1; column <= board->Size; ++column)
        if (bytes.size() < board->MoveBytes) {
          bytes += static_cast<char>(board->CodeBase * row + column);
          expected += static_cast<char>('a' + column - 1) + std::to_string(row);
        }
    TFindings findings;
    std::string moves;
    // The moves are joined without separators on both sides of the comparison. No findings may be
    // counted, so none of the bytes was taken for an end or for no square.
    for (const std::string& move : MoveList(*board, bytes, 1, findings)) moves += move;
    EXPECT_EQ(moves, expected) << board->Size;
    EXPECT_EQ(findings.Count, 0u);
  }
}

// A known extension decides in any letter case, even against the content: x.jou is a player file
// although its header is a database's. Without one the content decides. "jou" alone is no
// extension, in x.jou.bak just the last part counts, and bytes too few for a header are taken for
// a game database.
TEST(DumpChecks, FileKind) {
  const std::string players = HeaderBytes(PlayerFileHeader(3));
  const std::string games = HeaderBytes(GameDatabaseHeader(3));
  const std::string emptyGames = HeaderBytes(GameDatabaseHeader(0));
  const std::string threePlayers = PlayerFile({"a", "b", "c"});
  const std::string threeTournaments = TournamentFile({"a", "b", "c"});
  // 260 bytes of records are 13 of 20 bytes or 10 of 26: the header's count decides.
  const std::string tenTournaments = TournamentFile(std::vector<std::string>(10, "t"));
  const std::string thirteenPlayers = PlayerFile(std::vector<std::string>(13, "p"));
  const struct {
    const char* Path;
    const std::string& Bytes;
    TFileKind Kind;
  } cases[] = {
      {"dir/GGS.JOU", games, TFileKind::PlayerFile},
      {"x.jou", games, TFileKind::PlayerFile},
      {"x.WTB", players, TFileKind::GameDatabase},
      {"x.Trn", players, TFileKind::TournamentFile},
      {"WTHOR.TRN", threePlayers, TFileKind::TournamentFile},
      {"x", players, TFileKind::PlayerFile},
      {"x", threePlayers, TFileKind::PlayerFile},
      {"x", threeTournaments, TFileKind::TournamentFile},
      {"x", tenTournaments, TFileKind::TournamentFile},
      {"x", thirteenPlayers, TFileKind::PlayerFile},
      {"x", games, TFileKind::GameDatabase},
      {"x", emptyGames, TFileKind::GameDatabase},
      {"x", "short", TFileKind::GameDatabase},
      {"jou", players, TFileKind::PlayerFile},
      {"x.jou.bak", emptyGames, TFileKind::GameDatabase},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFileKind(c.Path, c.Bytes), c.Kind) << c.Path;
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
