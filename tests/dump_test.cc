// wthor-dump: the listing of real converter output, and its findings on malformed WTHOR files.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "dump/checks.h"
#include "othello/board.h"
#include "run_fixture.h"
#include "wthor/layout.h"

namespace {

using namespace wthorize;

using namespace wthor_dump;

// ---- Games played by the board rules, written as GGF ----

std::string SquareText(TSquare square) {
  // Squares are numbered ten to a row, so the remainder is the column and the quotient the row: 56
  // gives 'a' + 6 - 1 = 'f' and '5', hence "f5". It is meant for the 64 playing squares; a
  // remainder of 0 or 9 would give a character outside a to h.
  return {static_cast<char>('a' + square % 10 - 1), static_cast<char>('0' + square / 10)};
}

// One game in the two forms the round trip needs: MoveTags goes into the converter's input, while
// Moves and BlackDiscs say what the listing must show for it.
struct TPlayedGame {
  std::string MoveTags;  // "]B[f5//1.0]W[d6//1.0..." as GGS writes it, passes as PA
  std::string Moves;     // the moves without passes in a1 notation, as wthor-dump lists them
  // Counted on the final board; gameLine expects it in both score columns.
  int32_t BlackDiscs = 0;
};

// Finds the moves by trial: each empty square is played on a copy of the board, and the square
// counts as legal when the copy changed. This needs PlayMove to leave the board as it was, the
// played square included, when nothing is turned. An empty result means that the mover has to
// pass.
std::vector<TSquare> LegalMoves(const TBoard& board, TCell mover) {
  std::vector<TSquare> moves;
  // The order a1, b1, ... h8 is part of the result, because PlayGame picks a move by its index.
  // Another order would give other games for the same `pick`.
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column) {
      const TSquare square = SquareAt(row, column);
      if (board[square] != Empty) continue;
      // A fresh copy for each square, so that one trial does not show in the next.
      TBoard after = board;
      PlayMove(after, mover, Opponent(mover), square);
      if (after != board) moves.push_back(square);
    }
  return moves;
}

// A legal game from the standard start that opens with f5 and then plays legal move number
// `pick` modulo their count; it stops after `maxMoves` moves, or when neither side can move.
TPlayedGame PlayGame(size_t pick, int maxMoves = 60) {
  // MoveTags starts with "]", not with a tag name: the first piece closes the BO tag that GgfGame
  // leaves open, and each later one closes the move before it.
  TPlayedGame game;
  TBoard board = StandardStart;
  TCell mover = Black;
  // The loop header has no increment because a pass goes round the loop too, and `maxMoves` counts
  // discs played, not turns.
  for (int played = 0; played < maxMoves;) {
    const std::vector<TSquare> moves = LegalMoves(board, mover);
    const std::string tag = mover == Black ? "]B[" : "]W[";
    if (moves.empty()) {
      // Tested before the pass is written, so a finished game does not end in a pass. When the
      // opponent can move, the pass gets its tag but adds nothing to Moves.
      if (LegalMoves(board, Opponent(mover)).empty()) break;
      game.MoveTags += tag + "PA";
    } else {
      // From the standard start f5 is a legal first move for Black: it encloses the white disc on
      // e5 against d5. Later moves wrap the index, so with `pick` 7 and 5 legal moves, move 7 % 5
      // = 2 is played. The list is not empty here, so the remainder is defined.
      const TSquare square = played == 0 ? SquareAt(5, 6) : moves[pick % moves.size()];
      PlayMove(board, mover, Opponent(mover), square);
      game.MoveTags += tag + SquareText(square) + "//1.25";
      game.Moves += SquareText(square);
      ++played;
    }
    mover = Opponent(mover);
  }
  // Closes the last move's tag, after which GgfGame ends the game with ";)".
  game.MoveTags += "]";
  game.BlackDiscs = CountBlack(board);
  return game;
}

// The board text stops after the "*" of the side to move without a closing bracket, which MoveTags
// brings along. The result tag stays +0.000 whatever the game, while the tests expect the discs
// counted on the final board as the score.
std::string GgfGame(std::string_view black, std::string_view white, const TPlayedGame& game) {
  return "(;GM[Othello]PC[GGS/os]DT[2002.03.04_05:06:07.GMT]PB[" + std::string(black) + "]PW[" +
         std::string(white) +
         "]RB[1800.00]RW[1750.00]TI[05:00//02:00]TY[8]RE[+0.000]BO[8 -------- -------- -------- "
         "---O*--- ---*O--- -------- -------- -------- *" +
         game.MoveTags + ";)";
}

// ---- WTHOR files built byte by byte ----

std::string HeaderBytes(const TWthorHeader& header) {
  const THeaderBytes bytes = EncodeHeader(header);
  return std::string(bytes.begin(), bytes.end());
}

// Builds one 68-byte record from zero bytes, so the fields not set here stay zero and a short move
// list is followed by the zero byte that ends it. The moves are copied without a check and have to
// fit the record's move bytes. They may be any bytes, which is how the malformed cases are made.
std::string GameRecord(uint16_t black, uint16_t white, uint8_t score,
                       const std::vector<uint8_t>& moves) {
  std::string record(GameRecordSize, '\0');
  uint8_t* at = reinterpret_cast<uint8_t*>(record.data());
  PutU16(at + RecordBlackPlayer, black);
  PutU16(at + RecordWhitePlayer, white);
  at[RecordBlackScore] = score;
  // One value serves both score fields, so a score of 70 brings two findings, one for each.
  at[RecordTheoreticalScore] = score;
  for (size_t i = 0; i < moves.size(); ++i) at[RecordMoves + i] = moves[i];
  return record;
}

// The count goes into the header as given and is not compared with `records`, so a case can make
// the two disagree: a count of 2 with one record gives a file of 84 bytes where the header asks
// for 152.
std::string Database(uint32_t count, const std::string& records, uint8_t boardSize = 8) {
  TWthorHeader header = GameDatabaseHeader(count);
  header.BoardSize = boardSize;
  return HeaderBytes(header) + records;
}

// Name records of the given bytes, each padded with zero bytes to 20.
std::string PlayerFile(const std::vector<std::string>& names) {
  // The count follows from the list, so a file that is too short for its count has to be cut
  // afterwards. A name may have up to 20 bytes, and one of exactly 20 gets no zero byte, which is
  // a case of its own below. A longer one would make the padding length wrap round.
  std::string bytes = HeaderBytes(PlayerFileHeader(static_cast<uint16_t>(names.size())));
  for (const std::string& name : names)
    bytes += name + std::string(NameRecordSize - name.size(), '\0');
  return bytes;
}

// The creation date, the year and the depth are the ones GameDatabaseHeader puts in, so this text
// fits files made by Database and by the converter. A case with another header has to spell out
// its own.
std::string DatabaseText(uint32_t games, std::string_view boardSize = "8 (8x8)") {
  return "WTHOR game database\ncreated: 2002-01-01\ngames: " + std::to_string(games) +
         "\nyear of the games: 2002\nboard size: " + std::string(boardSize) + "\ndepth: 1\n";
}

// Kept apart from DatabaseText because a listing refused for its board size ends after the header
// lines, without this row.
const std::string Columns = "game\tblack\twhite\tscore\ttheoretical\tmoves\n";

// Expected on standard output with status 0 for --help, and on standard error with status 2 for
// wrong arguments.
const std::string Usage =
    "usage: wthor-dump FILE.wtb [PLAYERS.JOU]   list a WTHOR game database\n"
    "       wthor-dump PLAYERS.JOU              list a WTHOR player file\n";

struct TDumpResult {
  std::string Stdout, Stderr;
  int ExitStatus = -1;
};

class DumpTest : public TempDirTest {
 protected:
  // Runs wthor-dump in the directory, its standard error captured in a file.
  TDumpResult RunDump(const std::vector<std::string>& args) const {
    // With "sh -c" the word after the script becomes $0, here the program, and the words appended
    // below become "$@", each kept whole by the quotes. The exec puts the program in the place of
    // the shell, so the exit status is its own. The redirection empties dump-stderr at each run.
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>dump-stderr", WTHOR_DUMP_BINARY};
    shell.insert(shell.end(), args.begin(), args.end());
    const TProgramResult result = Run("/bin/sh", shell);
    return {result.Stdout, ReadFile("dump-stderr"), result.ExitStatus};
  }
};

// ---- Round trip through the converter ----

// The example archive shipped with the project: the four complete games it holds, turned to
// start with f5 (the second starts with d3, the third with c4 and holds a pass).
TEST_F(DumpTest, ListsTheExampleGames) {
  std::ifstream in(WTHORIZE_SOURCE_DIR "/examples/ggs-2002-sample.ggf", std::ios::binary);
  WriteFile("ggs-2002-sample.ggf", std::string(std::istreambuf_iterator<char>(in), {}));
  // An assertion that stops the test, since the dump below reads the two files this run writes.
  ASSERT_EQ(RunWthorize().ExitStatus, 0);
  const TDumpResult result = RunDump({"GGS_2002.wtb", "GGS.JOU"});
  EXPECT_EQ(result.Stdout,
            DatabaseText(4) + Columns +
                "1\tAlice\tbob\t20\t20\tf5f6e6f4g6d7c3c5d3g4c6c4e8g7f3c7h4b2g5h3b4f2e7e3g8a4c2c8b5"
                "d6a2c1b1h8d1a5h2e2b7a6g3f7g2h5d2b6h7g1h6a1a7d8f1h1b3e1b8a8a3f8\n"
                "2\tbob\tcarol_the_great\t35\t35\tf5f4e3f6g6g5c5c3c4d2e2h7e6d3g4c6c1d1b5f3g3b4c7"
                "b1a3a6f7h3a4e7f2h4e1c8d7d8h5a5e8b2b8g8h2g1a1b7b3g7a7a2h8d6g2c2f8f1h1h6b6a8\n"
                "3\tAlice\tbob\t44\t44\tf5f4c3f6g4b2d6d3f7c6b6h4a1g6c5c7g5c4c2a6h6e7d7d8h3d2e2f8"
                "f3b1c8b5e8g3g8e6b3g2c1h2f2a3h1g7b4b7h8e3a7a4h5e1f1a2d1h7a5g1b8a8\n"
                "4\tdave\tAlice\t40\t40\tf5f6d3e3f7c6d6c4f4g5h4c7f3c5d7e6b4d8b5g2e7a5g3d2d1f2g1b3"
                "b6e2c2c3a2h2b2g7g4g6a6h6e8a7g8e1b7c1a4a3a8f8f1b8b1h5h7h3h1h8c8\n");
  EXPECT_EQ(result.Stderr, "");
  EXPECT_EQ(result.ExitStatus, 0);
}

TEST_F(DumpTest, ListsWhatTheConverterWrote) {
  // The limit of 20 moves leaves the middle game unfinished. It must be missing from the database
  // while its players still take numbers, which is why Carol and Dave are 3 and 4 in the player
  // file.
  const TPlayedGame first = PlayGame(0), second = PlayGame(7), unfinished = PlayGame(3, 20);
  // 26 letters for a record of 20 bytes: the converter keeps 19 and a zero byte, so the name comes
  // back ending in S.
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  WriteFile("games.ggf", GgfGame("Alice", "Bob", first) + "\n" +
                             GgfGame("Carol", "Dave", unfinished) + "\n" +
                             GgfGame(longName, "ALICE", second) + "\n");
  ASSERT_EQ(RunWthorize().ExitStatus, 0);

  // Makes the row expected for a game. The number counts the games in the database, not those in
  // the archive, so the third game of the input is row 2.
  const auto gameLine = [](int number, std::string_view black, std::string_view white,
                           const TPlayedGame& game) {
    const std::string score = std::to_string(game.BlackDiscs);
    return std::to_string(number) + "\t" + std::string(black) + "\t" + std::string(white) + "\t" +
           score + "\t" + score + "\t" + game.Moves + "\n";
  };
  // "ALICE" of the third game has to come back as "Alice": names are matched without regard to
  // case, and the spelling met first is the one stored.
  TDumpResult named = RunDump({"GGS_2002.wtb", "GGS.JOU"});
  EXPECT_EQ(named.Stdout, DatabaseText(2) + Columns + gameLine(1, "Alice", "Bob", first) +
                              gameLine(2, "ABCDEFGHIJKLMNOPQRS", "Alice", second));
  EXPECT_EQ(named.Stderr, "");
  EXPECT_EQ(named.ExitStatus, 0);

  // Without a player file the numbers stand in for the names. The long name is 5, after Alice,
  // Bob, Carol and Dave, and ALICE is 1 again.
  TDumpResult numbered = RunDump({"GGS_2002.wtb"});
  EXPECT_EQ(numbered.Stdout, DatabaseText(2) + Columns + gameLine(1, "1", "2", first) +
                                 gameLine(2, "5", "1", second));
  EXPECT_EQ(numbered.ExitStatus, 0);

  TDumpResult players = RunDump({"GGS.JOU"});
  EXPECT_EQ(players.Stdout,
            "WTHOR player file\ncreated: 2002-12-20\nnames: 6\nnumber\tname\n"
            "0\t???\n1\tAlice\n2\tBob\n3\tCarol\n4\tDave\n5\tABCDEFGHIJKLMNOPQRS\n");
  EXPECT_EQ(players.Stderr, "");
  EXPECT_EQ(players.ExitStatus, 0);
}

// ---- Malformed files and wrong arguments ----

struct TDumpCase {
  const char* Name;
  // Name and bytes of each file to write before the run; empty when the case needs none.
  std::vector<std::pair<std::string, std::string>> Files;
  std::vector<std::string> Args;
  std::string Stdout, Stderr;
  int ExitStatus;
};

std::vector<TDumpCase> DumpCases() {
  const std::string alice = PlayerFile({"???", "Alice"});
  // Black is player 1, White player 0, and the bytes 56 and 64 are listed as f5 and d6.
  const std::string game = GameRecord(1, 0, 33, {56, 64});
  std::string manyBadGames, manyMessages, manyLines;
  // Two games more than the 100 findings that are shown. All 102 rows are still expected in the
  // listing, while messages 101 and 102 are replaced by the line "2 more problems not shown".
  for (int k = 1; k <= 102; ++k) {
    manyBadGames += GameRecord(0, 0, 0, {19});
    manyLines += std::to_string(k) + "\t0\t0\t0\t0\t[19]\n";
    if (k <= 100)
      manyMessages += "wthor-dump: a.wtb: game " + std::to_string(k) +
                      ": move 1 is the byte 19, which is no square\n";
  }
  // In the order of the header's fields: created 19|98-7-31, one game, no names, games of 1997,
  // then zeros for the board size and the depth. Board size 0 has to be read as 8x8.
  const TWthorHeader otherProducer = {19, 98, 7, 31, 1, 0, 1997, 0, 0, 0, 0};
  // In the cases of a wrong size the whole records are listed all the same: 84 bytes are the
  // header and one record of 68, so one row; 46 are the header and 30 bytes, so none. Findings in
  // the data give status 1 beside the listing, wrong arguments status 2 with the usage text. Bytes
  // that are no square appear in brackets at their place, but a byte after the closing zero is
  // only reported.
  return {
      {"well-formed, named",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}},
       {"a.wtb", "p.jou"},
       DatabaseText(1) + Columns + "1\tAlice\t???\t33\t33\tf5d6\n",
       "",
       0},
      {"other producer, board size 0, detected by content",
       {{"games.dat", HeaderBytes(otherProducer) + GameRecord(3, 4, 64, {56, 46, 35})}},
       {"games.dat"},
       "WTHOR game database\ncreated: 1998-07-31\ngames: 1\nyear of the games: 1997\n"
       "board size: 0 (8x8)\ndepth: 0\n" +
           Columns + "1\t3\t4\t64\t64\tf5f4e3\n",
       "",
       0},
      {"player file detected by content",
       {{"names.bin", alice}},
       {"names.bin"},
       "WTHOR player file\ncreated: 2002-12-20\nnames: 2\nnumber\tname\n0\t???\n1\tAlice\n",
       "",
       0},
      {"fewer records than the header counts",
       {{"a.wtb", Database(2, game)}},
       {"a.wtb"},
       DatabaseText(2) + Columns + "1\t1\t0\t33\t33\tf5d6\n",
       "wthor-dump: a.wtb: file size 84 does not match the game count 2 of the header "
       "(16 + 68 * 2 = 152 bytes)\n",
       1},
      {"a partial record",
       {{"a.wtb", Database(1, game.substr(0, 30))}},
       {"a.wtb"},
       DatabaseText(1) + Columns,
       "wthor-dump: a.wtb: file size 46 does not match the game count 1 of the header "
       "(16 + 68 * 1 = 84 bytes)\n",
       1},
      {"names file shorter than its count",
       {{"p.jou", alice.substr(0, 36)}},
       {"p.jou"},
       "WTHOR player file\ncreated: 2002-12-20\nnames: 2\nnumber\tname\n0\t???\n",
       "wthor-dump: p.jou: file size 36 does not match the name count 2 of the header "
       "(16 + 20 * 2 = 56 bytes)\n",
       1},
      {"shorter than a header",
       {{"a.wtb", Database(0, "").substr(0, 5)}},
       {"a.wtb"},
       "",
       "wthor-dump: a.wtb: the file has 5 bytes, too few for the 16-byte WTHOR header\n",
       1},
      {"player number outside the player file",
       {{"a.wtb", Database(1, GameRecord(1, 5, 10, {56}))}, {"p.jou", alice}},
       {"a.wtb", "p.jou"},
       DatabaseText(1) + Columns + "1\tAlice\t5\t10\t10\tf5\n",
       "wthor-dump: a.wtb: game 1: white player number 5 is outside the player file (2 names)\n",
       1},
      {"move bytes that are no square",
       {{"a.wtb", Database(1, GameRecord(0, 0, 0, {56, 19, 64, 90}))}},
       {"a.wtb"},
       DatabaseText(1) + Columns + "1\t0\t0\t0\t0\tf5[19]d6[90]\n",
       "wthor-dump: a.wtb: game 1: move 2 is the byte 19, which is no square\n"
       "wthor-dump: a.wtb: game 1: move 4 is the byte 90, which is no square\n",
       1},
      {"a move byte after the end of the moves",
       {{"a.wtb", Database(1, GameRecord(0, 0, 0, {56, 64, 0, 0, 45}))}},
       {"a.wtb"},
       DatabaseText(1) + Columns + "1\t0\t0\t0\t0\tf5d6\n",
       "wthor-dump: a.wtb: game 1: move byte 5 is 45, after the zero byte at 3 that ends the "
       "moves\n",
       1},
      {"a score above 64",
       {{"a.wtb", Database(1, GameRecord(0, 0, 70, {56}))}},
       {"a.wtb"},
       DatabaseText(1) + Columns + "1\t0\t0\t70\t70\tf5\n",
       "wthor-dump: a.wtb: game 1: black's score 70 is more than 64 discs\n"
       "wthor-dump: a.wtb: game 1: the theoretical score 70 is more than 64 discs\n",
       1},
      {"a name record without its zero byte",
       {{"a.wtb", Database(1, game)}, {"p.jou", PlayerFile({"???", "ABCDEFGHIJKLMNOPQRST"})}},
       {"a.wtb", "p.jou"},
       DatabaseText(1) + Columns + "1\tABCDEFGHIJKLMNOPQRST\t???\t33\t33\tf5d6\n",
       "wthor-dump: p.jou: name 1: no zero byte in its 20-byte record\n",
       1},
      {"a 10x10 database",
       {{"a.wtb", Database(1, game, 10)}},
       {"a.wtb"},
       DatabaseText(1, "10 (10x10)"),
       "wthor-dump: a.wtb: board size 10: 10x10 games are not supported, only 8x8 (board size 0 "
       "or 8)\n",
       1},
      {"an unknown board size",
       {{"a.wtb", Database(1, game, 6)}},
       {"a.wtb"},
       DatabaseText(1, "6"),
       "wthor-dump: a.wtb: board size 6 is unknown: 8x8 files have board size 0 or 8\n",
       1},
      {"more findings than are shown",
       {{"a.wtb", Database(102, manyBadGames)}},
       {"a.wtb"},
       DatabaseText(102) + Columns + manyLines,
       manyMessages + "wthor-dump: a.wtb: 2 more problems not shown\n",
       1},
      {"a tournament file",
       {{"t.trn", alice}},
       {"t.trn"},
       "",
       "wthor-dump: t.trn: tournament files are not supported, only game databases and player "
       "files\n",
       1},
      {"a missing file",
       {},
       {"none.wtb"},
       "",
       "wthor-dump: cannot read none.wtb: No such file or directory\n",
       1},
      {"a missing player file",
       {{"a.wtb", Database(1, game)}},
       {"a.wtb", "none.jou"},
       "",
       "wthor-dump: cannot read none.jou: No such file or directory\n",
       1},
      {"a directory", {}, {"."}, "", "wthor-dump: cannot read .: Is a directory\n", 1},
      {"no arguments", {}, {}, "", Usage, 2},
      {"three arguments", {}, {"a.wtb", "p.jou", "x"}, "", Usage, 2},
      {"the player file first",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}},
       {"p.jou", "a.wtb"},
       "",
       "wthor-dump: p.jou is a player file; the game database comes first\n" + Usage,
       2},
      {"two game databases",
       {{"a.wtb", Database(1, game)}, {"b.wtb", Database(0, "")}},
       {"a.wtb", "b.wtb"},
       "",
       "wthor-dump: b.wtb is a game database, not a player file\n" + Usage,
       2},
      {"help", {}, {"--help"}, Usage, "", 0},
  };
}

TEST_F(DumpTest, ListsAndChecksFiles) {
  // The cases share one directory, and files of earlier ones stay there. A case has to write each
  // file it relies on, and the names meant to be missing, none.wtb and none.jou, must not be
  // written by another.
  for (const TDumpCase& c : DumpCases()) {
    SCOPED_TRACE(c.Name);
    for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
    const TDumpResult result = RunDump(c.Args);
    EXPECT_EQ(result.Stdout, c.Stdout);
    EXPECT_EQ(result.Stderr, c.Stderr);
    EXPECT_EQ(result.ExitStatus, c.ExitStatus);
  }
}

// ---- The decoding rules on their own ----

TEST(DumpChecks, SquaresInA1Notation) {
  // The four corners, two inner squares, and bytes just outside the board: 10 and 20 have column
  // 0, 19 and 89 column 9, 91 row 9. 255 is the largest value a byte can have.
  const struct {
    uint8_t Code;
    const char* Text;
  } cases[] = {{11, "a1"},   {18, "h1"},   {81, "a8"},   {88, "h8"},
               {56, "f5"},   {34, "d3"},   {10, "[10]"}, {19, "[19]"},
               {20, "[20]"}, {89, "[89]"}, {91, "[91]"}, {255, "[255]"}};
  // The code is shown as an int because a uint8_t would be printed as a character.
  for (const auto& c : cases) EXPECT_EQ(SquareName(c.Code), c.Text) << int{c.Code};
}

TEST(DumpChecks, AllSixtyMoveBytes) {
  // Fills the move field to its last byte: seven rows of 8 and a8 to d8 make 60. No zero byte
  // follows, so the list has to end with the field, and 60 squares of two characters make the 120
  // expected below.
  std::string bytes;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 8; ++column)
      if (bytes.size() < RecordMoveBytes) bytes += static_cast<char>(10 * row + column);
  TFindings findings;
  const std::string moves = MoveList(bytes, 1, findings);
  EXPECT_EQ(moves.substr(0, 18), "a1b1c1d1e1f1g1h1a2");
  EXPECT_EQ(moves.size(), 120u);
  EXPECT_EQ(findings.Count, 0u);
}

TEST(DumpChecks, FileKind) {
  // Headers alone, without the records they count, so the kind has to be told from the path and
  // the header.
  const std::string players = HeaderBytes(PlayerFileHeader(3));
  const std::string games = HeaderBytes(GameDatabaseHeader(3));
  const std::string emptyGames = HeaderBytes(GameDatabaseHeader(0));
  // A known extension wins over contradicting bytes, in capitals or not. Otherwise the header
  // decides: "jou" without a dot is a plain name, and in "x.jou.bak" the inner ".jou" does not
  // count. A header without games and names is taken for a database.
  const struct {
    const char* Path;
    // A reference to one of the three strings above, which outlive the loop.
    const std::string& Bytes;
    TFileKind Kind;
  } cases[] = {
      {"dir/GGS.JOU", games, TFileKind::PlayerFile},
      {"x.jou", games, TFileKind::PlayerFile},
      {"x.WTB", players, TFileKind::GameDatabase},
      {"x.Trn", players, TFileKind::TournamentFile},
      {"x", players, TFileKind::PlayerFile},
      {"x", games, TFileKind::GameDatabase},
      {"x", emptyGames, TFileKind::GameDatabase},
      {"jou", players, TFileKind::PlayerFile},
      {"x.jou.bak", emptyGames, TFileKind::GameDatabase},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFileKind(c.Path, c.Bytes), c.Kind) << c.Path;
}

}  // namespace
