// wthor-dump's listings of what the converter wrote and of crafted files of every kind: the
// header lines of the text form, one row a record, the names of the player and tournament files
// in their columns, several databases in one table, one part of several files; every case in
// every format.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "listing_forms.h"

namespace {

using namespace dump_test;

// ---- Round trips through the converter ----

// The example archive shipped with the project: the four complete games it holds, turned to
// start with f5 (the second starts with d3, the third with c4 and holds a pass).
TEST_F(DumpTest, ListsTheExampleGames) {
  // Binary mode keeps the archive's bytes as they are. A file that cannot be opened reads as an
  // empty string here, so the failure shows only in the checks further down.
  std::ifstream in(WTHORIZE_SOURCE_DIR "/examples/ggs-2002-sample.ggf", std::ios::binary);
  WriteFile("ggs-2002-sample.ggf", std::string(std::istreambuf_iterator<char>(in), {}));
  // The listing below reads the two files this run must leave behind, so a failed conversion ends
  // the test at once.
  ASSERT_EQ(RunWthorize().ExitStatus, 0);
  // GGS.JOU is given along with the database so that the black and white columns hold names;
  // without a player file they would hold player numbers.
  const TDumpResult result = RunDump({"GGS_2002.wtb", "GGS.JOU"});
  // The whole text is spelled out here, column line included, and not built by TextListing, so a
  // mistake that TextListing shared with the program would still show. Moves are joined without
  // spaces, games are counted from 1, and score and theoretical agree in each row.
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

TEST_F(FormsTest, ListsWhatTheConverterWroteInEveryFormat) {
  // The unfinished game stands between the two complete ones on purpose: the database must hold
  // two games, numbered 1 and 2 without a gap, while the players of the unfinished game still get
  // their places in the player file.
  const TGgfGame first = PlayGame(0), second = PlayGame(7), unfinished = PlayGame(3, 20);
  // These 26 letters are longer than a player name can be in the file. The listings below expect
  // the first 19, A to S.
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Alice comes back as ALICE in the third game. Both spellings must give one player, number 1,
  // under the spelling that came first.
  WriteFile("games.ggf", GgfGame("Alice", "Bob", first) + "\n" +
                             GgfGame("Carol", "Dave", unfinished) + "\n" +
                             GgfGame(longName, "ALICE", second) + "\n");
  ASSERT_EQ(RunWthorize().ExitStatus, 0);

  // Builds the expected row of a game in the order number, black, white, score, theoretical,
  // moves. The score is Black's disc count and stands twice, because the converter is expected to
  // write the same value as the theoretical score. The year is left out: Games() inserts 2002 as
  // the second cell.
  const auto row = [](int number, std::string black, std::string white, const TGgfGame& game) {
    const std::string score = std::to_string(game.BlackDiscs);
    return std::vector<std::string>{std::to_string(number), black, white, score, score, game.Moves};
  };
  {
    // With the player file both player columns hold names, hence the two s in the kinds. Games()
    // adds an n for the year, so "nssnnm" becomes "nnssnnm", seven kinds for the seven columns of
    // GameColumns.
    SCOPED_TRACE("named");
    ExpectEveryFormat(
        {"GGS_2002.wtb", "GGS.JOU"},
        Games(DatabaseText(2),
              {row(1, "Alice", "Bob", first), row(2, "ABCDEFGHIJKLMNOPQRS", "Alice", second)},
              "nssnnm"),
        "", 0);
  }
  {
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

std::vector<TFormatCase> ListingCases() {
  const std::string alice = PlayerFile({"???", "Alice"});
  // Black is player 1, White player 0, and the score 33. A move on the 8x8 board is 10 * row +
  // column: 56 is row 5, column 6, which is f5, and 64 is row 6, column 4, which is d6.
  const std::string game = GameRecord(1, 0, 33, {56, 64});
  // Tournaments are numbered by position in the same way: Open is 0, Cup is 1.
  const std::string openCup = TournamentFile({"Open", "Cup"});
  // The longest tournament name that fits: 25 bytes and the zero byte fill a 26-byte record. Cases
  // that append one more character get a record with no zero byte, which must be reported while
  // the name is still listed whole.
  const std::string name25 = "Championnat de France 202";
  // The size of the literal counts its closing zero byte, so 26 means 25 characters. Changing the
  // name's length would quietly turn the boundary cases into ordinary ones.
  static_assert(sizeof "Championnat de France 202" == 26);
  std::vector<std::string> manyTournaments;
  for (int k = 0; k < 500; ++k) manyTournaments.push_back("Tournament " + std::to_string(k));

  // Read in order, these give the date 1998-07-31, one game, a count of 0 for the other kinds of
  // file, the year 1997, and zeros for the rest. Board size 0 must be listed as 8x8.
  const TWthorHeader otherProducer = {19, 98, 7, 31, 1, 0, 1997, 0, 0, 0, 0};
  TWthorHeader noDate = GameDatabaseHeader(1);
  // A date of all zeros must be printed as 0000-00-00 and not be reported as a problem.
  noDate.Century = noDate.Year = noDate.Month = noDate.Day = 0;
  // Two games under a year that differs from the other database's 2002, so a listing of both shows
  // whether each row takes its year from its own header.
  TWthorHeader of2001 = GameDatabaseHeader(2);
  of2001.GamesYear = 2001;
  // With several databases the text header of each one names its file on a second line. This puts
  // that line in by dropping the first line of `text` and writing it anew in front of the file
  // name.
  const auto fileText = [](const std::string& name, const std::string& text) {
    return "WTHOR game database\nfile: " + name + "\n" + text.substr(text.find('\n') + 1);
  };

  // Each case gives name, files, arguments, listing, problems and exit status, and the problems
  // must be the same in every format. A JSON kind belongs to a column, not a cell: tournament 7,
  // beyond the two names of its file, is expected as the string "7" because that column holds
  // names. In SeveralDatabases the rows have seven cells against six kinds, so they keep their own
  // years, and game numbers start at 1 again for the second file. A --check among the arguments
  // silences the listing whatever format is asked for, hence Nothing.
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
                 // 96 moves, the most a 10x10 game can have: 100 squares less the four discs of
                 // the start. One move comes before the loop and 95 in it, so no space is left at
                 // the end. Square 130 is 12 * 10 + 10, j10; repeating it must raise no problem,
                 // as the listing does not replay the game.
                 std::string moves = "j10";
                 for (int k = 1; k < 96; ++k) moves += " j10";
                 return moves;
               }()}},
             "nssnnm"),
       "",
       0},
  };
}

// One case is one test, though it runs the program five times: as text, --csv, --json, --jsonl and
// --check.
TEST_P(FormatTest, ListsTheSameRecordsInEveryFormat) { ExpectFormatCase(GetParam()); }

// GoogleTest calls ListingCases() while it registers the tests, before any fixture exists. The
// cases therefore carry file contents as bytes, and ExpectFormatCase writes them to disk when the
// test runs.
INSTANTIATE_TEST_SUITE_P(Listing, FormatTest, ::testing::ValuesIn(ListingCases()), TCaseName());

}  // namespace
