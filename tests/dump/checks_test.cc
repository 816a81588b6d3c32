// wthor-dump's checks: malformed records listed as far as they can be read with one finding
// each (in every format, --check included), files that cannot be WTHOR files at all, and the
// decoding rules on their own (square names, move bytes, the kind of a file).
#include <string>
#include <vector>

#include "dump/checks.h"
#include "dump/moves.h"
#include "listing_forms.h"

namespace {

using namespace dump_test;
using namespace std::string_literals;

// Builds the table of bad inputs for the format test of listing_test.cc, which takes it through
// the instantiation below the function. A row gives the case name, the files to write with their
// bytes, the arguments in order, the expected listing, the error text and the exit status, which
// is 1 in each row. Rows with malformed records still expect a listing beside the messages; rows
// with a foreign file expect Nothing, even when good files stand beside it. The tests after the
// table call SquareName, MoveList and DetectFileKind directly, so a wrong decoding rule shows
// there by itself.
std::vector<TFormatCase> CheckCases() {
  // Two names of 20 bytes after the 16-byte header make 56 bytes. The cut to 36 bytes below keeps
  // the count of 2 but leaves one whole record, number 0. A cut inside a record, as in
  // APartialTournamentRecord, makes a file foreign instead of short.
  const std::string alice = PlayerFile({"???", "Alice"});
  // Black is player 1, white is player 0, and the score 33 lands in both score fields, as the
  // listed rows show. The moves 56 and 64 read as f5 and d6, tens for the row and units for the
  // column.
  const std::string game = GameRecord(1, 0, 33, {56, 64});
  // The whole file is 16 + 2 * 26 = 68 bytes. The cut at 16 + 30 leaves one record and 4 bytes of
  // the second, a size that no count of tournaments can give.
  const std::string openCup = TournamentFile({"Open", "Cup"});
  std::string manyBadGames, manyMessages;
  TRows manyRows;
  // Each game carries one bad move byte, so the number of problems equals the number of games.
  // Rows are built for all 102 games, because the limit cuts the messages and not the listing.
  for (int k = 1; k <= 102; ++k) {
    manyBadGames += GameRecord(0, 0, 0, {19});
    manyRows.push_back({std::to_string(k), "0", "0", "0", "0", "[19]"});
    // The first 100 messages are expected in full, and the other 102 - 100 = 2 are covered by the
    // closing line of the case. If the program's limit changes, this number and that line's count
    // must change with it.
    if (k <= 100)
      manyMessages += "wthor-dump: a.wtb: game " + std::to_string(k) +
                      ": move 1 is the byte 19, which is no square\n";
  }
  // The string is taken by value, so the shared game and player bytes stay intact for the other
  // rows. Offset 2 is the month and offset 3 the day of the creation date; one wrong byte in an
  // otherwise good file is enough to have it refused.
  const auto withHeaderByte = [](std::string bytes, size_t offset, uint8_t value) {
    bytes[offset] = static_cast<char>(value);
    return bytes;
  };
  // The s suffix keeps the zero bytes; built from a plain char pointer, the string would end after
  // the first 8 bytes. At 20 bytes it is long enough for a header, so the refusal has to come from
  // the date: byte 1, 'P' = 80, can be a year, but byte 2, 'N' = 78, is no month.
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"s;
  std::string theoretical65 = GameRecord(1, 0, 30, {56});
  // The helper puts one score into both fields, so this byte is overwritten to raise the
  // theoretical score alone above 64. Black's 30 stays valid and one message is expected, where
  // AScoreAbove64 expects two.
  theoretical65[RecordTheoreticalScore] = 65;
  // Byte 1, ';' = 59, passes as a year and byte 2, 'G' = 71, fails as a month. ATextFile is
  // stopped one byte earlier, by the 'h' = 104 of its first word.
  const std::string ggf =
      "(;GM[Othello]PC[GGS/os]DT[2002.03.04_05:06:07.GMT]PB[a]PW[b]TY[8]RE[+0.000];)\n";

  // Messages are written in the order they are expected: within a game the scores come before the
  // moves, as in A10x10DatabaseWithProblems. The length is judged before the date: notes.txt with
  // its 6 bytes has 'o' = 111 in the place of the year, yet it is refused as too short.
  return {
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

      {"A10x10DatabaseWithProblems",
       {{"a.wtb", Database(1,
                           GameRecord10(0, 0, 101,
                                        [] {
                                          // On this board a code is 12 * row + column, so 88 = 12
                                          // * 7 + 4 is d7. 12 is column 0 of row 1, 11 lies in row
                                          // 0, and 131 = 12 * 10 + 11 is one past the last column.
                                          // Bad bytes do not end the moves; the zero in fifth
                                          // place does.
                                          std::vector<uint8_t> moves = {88, 12, 11, 131, 0};
                                          // A 10x10 record has room for 96 move bytes. The zeros
                                          // that fill it up after the end of the moves are not
                                          // reported.
                                          moves.resize(96);
                                          // Index 95 is the 96th and last move byte, so the look
                                          // for stray bytes has to reach the very end. 13 would be
                                          // the good square a1 and is reported for its place after
                                          // the zero, not for its value.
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
      // Every such file is named, not only the first.
      {"TwoForeignFilesAmongWthorFiles",
       {{"a.wtb", Database(1, game)}, {"notes.txt", "Notes\n"}, {"games.ggf", ggf}},
       {"notes.txt", "a.wtb", "games.ggf"},
       Nothing,
       "wthor-dump: notes.txt: not a WTHOR file (6 bytes, too few for the 16-byte header)\n"
       "wthor-dump: games.ggf: not a WTHOR file (month 71 in the creation date)\n",
       1},
  };
}

// The test itself is in listing_test.cc.
INSTANTIATE_TEST_SUITE_P(Checks, FormatTest, ::testing::ValuesIn(CheckCases()), TCaseName());

// ---- The decoding rules on their own ----

TEST(DumpChecks, SquaresInA1Notation) {
  // A code is a base times the row plus the column, with base 10 for 8x8 and 12 for 10x10: 56 is
  // f5, and 67 = 12 * 5 + 7 is g5. The same 88 is h8 on one board and d7 on the other. Many
  // bracketed rows lie just past an edge: 19 is column 9, 91 is row 9, 23 is column 11 and 133 is
  // row 11.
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
  // The code is printed as an int because a stream would write a uint8_t as a character.
  for (const auto& c : cases)
    EXPECT_EQ(SquareName(c.Board, c.Code), c.Text) << c.Board.Size << " " << int{c.Code};
}

// Every square of each board, in row order, fills the move bytes: no byte is taken for a zero
// byte or a code of the other board.
TEST(DumpChecks, EveryMoveByteOfBothBoards) {
  // The move bytes are four fewer than the squares, 60 for 64 and 96 for 100, so the size test
  // ends the fill at d8 on the small board and at f10 on the large one. The bytes are then full
  // without a zero, and the list must also end properly where they end.
  for (const TBoardGeometry* board : {&Board8x8, &Board10x10}) {
    std::string bytes, expected;
    for (unsigned row = 1; row <= board->Size; ++row)
      for (unsigned column = 1; column <= board->Size; ++column)
        if (bytes.size() < board->MoveBytes) {
          bytes += static_cast<char>(board->CodeBase * row + column);
          // Column 6 gives 'f'. The row is added as decimal text because row 10 has two digits, as
          // in a10.
          expected += static_cast<char>('a' + column - 1) + std::to_string(row);
        }
    // New for each board, so that the count of 0 below speaks for this board alone.
    TFindings findings;
    std::string moves;
    // Joined without separators, just as the expected text is, so a missing, swapped or bracketed
    // move shows in one comparison.
    for (const std::string& move : MoveList(*board, bytes, 1, findings)) moves += move;
    EXPECT_EQ(moves, expected) << board->Size;
    EXPECT_EQ(findings.Count, 0u);
  }
}

TEST(DumpChecks, FileKind) {
  // These are headers without records, so under the plain name x the header's own fields have to
  // tell a player file from a game database.
  const std::string players = HeaderBytes(PlayerFileHeader(3));
  const std::string games = HeaderBytes(GameDatabaseHeader(3));
  const std::string emptyGames = HeaderBytes(GameDatabaseHeader(0));
  // Three records take 60 bytes here and 78 in the tournament file below, so the size divided by
  // the count, 20 or 26, tells the two kinds of name file apart.
  const std::string threePlayers = PlayerFile({"a", "b", "c"});
  const std::string threeTournaments = TournamentFile({"a", "b", "c"});
  // 260 bytes of records are 13 of 20 bytes or 10 of 26: the header's count decides.
  const std::string tenTournaments = TournamentFile(std::vector<std::string>(10, "t"));
  const std::string thirteenPlayers = PlayerFile(std::vector<std::string>(13, "p"));
  const struct {
    const char* Path;
    // A reference avoids copying the strings above. In the row with "short" it binds to a
    // temporary string, which lives as long as the array because the array is initialized with
    // braces.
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

}  // namespace
