// The command line as users type it: every option against the bare run on the same inputs, the
// lines on standard error, and wrong command lines that change nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "games.h"
#include "io/shown.h"
#include "run_fixture.h"
#include "support/compressors.h"

namespace {

using namespace std::string_literals;
using wthorize::Bzip2;
using wthorize::Gzip;
using wthorize::Xz;

// Reads a file of the source tree, whose directory is fixed when the test is built. One that
// cannot be opened gives an empty string, not an error, so it shows up in the comparisons that
// follow.
std::string SourceFile(const std::string& path) {
  std::ifstream in(WTHORIZE_SOURCE_DIR "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string Example = "ggs-2002-sample.ggf";

// Compares runs with a reference run. The three members hold the report and both output files of
// that run; RunBare fills them from a run without options, and tests that need another reference,
// such as one with named files, assign them directly. They have to be filled before
// ExpectBareOutputs is called.
class CommandLineTest : public TempDirTest {
 protected:
  // The bare run's outputs over the files now in the directory, kept for comparisons.
  void RunBare() {
    // The outputs are copied into memory because the next run writes to the same two names.
    Bare = RunWthorize();
    ASSERT_EQ(Bare.ExitStatus, 0);
    BareDatabase = ReadFile("GGS_2002.wtb");
    BarePlayers = ReadFile("GGS.JOU");
  }
  // Standard error is left out of the comparison on purpose, since options such as --stats and
  // inputs named twice write there without changing the outputs. `what` tells which run of a loop
  // failed.
  void ExpectBareOutputs(const TProgramResult& result, const std::string& what) {
    EXPECT_EQ(result.ExitStatus, 0) << what;
    EXPECT_EQ(result.Stdout, Bare.Stdout) << what;
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase) << what;
    EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers) << what;
  }
  TProgramResult Bare;
  std::string BareDatabase, BarePlayers;
};

TEST_F(CommandLineTest, OptionsThatChangeNothingOfTheRun) {
  WriteFile(Example, SourceFile("examples/" + Example));
  // The second game stops after f5, so the options are also tried on an archive with a game that
  // is not exported.
  WriteFile("b.ggf", GameLine("a", "b") + GameLine("c", "d", "]B[f5]"));
  RunBare();
  // The numbers of jobs must not show in the order of the games or the numbers of the players.
  // "--" ends the options without naming a file, so the directory is listed as before.
  // --tournament=GGS also writes GGS.TRN, which is not among the outputs compared here.
  const std::vector<std::vector<std::string>> same = {
      {"-j", "1"},
      {"-j", "3"},
      {"--jobs=16"},
      {"-k"},
      {"--keep-going"},
      {"--no-progress"},
      {"--stats"},
      {"-z"},
      {"--"},
      {"-C", "."},
      {"--directory", Dir()},
      // Options whose values are what the bare run does anyway.
      {"--unique"},
      {"--year=2002"},
      {"--database=GGS_2002.wtb"},
      {"--players", "GGS.JOU"},
      {"--stats=json"},
      {"--tournament=GGS"},
      {"-C", ".", "-C", "."}};
  // All runs take place in the same directory, each over the outputs of the one before.
  for (const auto& args : same) {
    std::string what;
    for (const std::string& arg : args) what += arg + " ";
    ExpectBareOutputs(RunWthorize(args), what);
  }
}

TEST_F(CommandLineTest, NamedFilesInTheOrderGiven) {
  WriteFile("a.ggf", GameLine("a", "b"));
  WriteFile("b.txt", GameLine("c", "d") + GameLine("e", "f"));
  // b.txt is read although it does not end in .ggf: a name on the command line is taken as it is.
  // It comes first here, against the alphabet, so the order of the names can be told from that of
  // a sorted listing.
  const TProgramResult result = RunWthorize({"b.txt", "a.ggf"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stdout,
            "Analysing GGS databases (8x8 standard)\r\n"
            "     GGS Database (b.txt): 2 games\r\n"
            "     GGS Database (a.ggf): 1 games\r\n"
            "Exporting #3 GGS games (8x8 standard) to WTHOR database\r\n"
            "     Exported GGS Database (b.txt): 2 games\r\n"
            "     Exported GGS Database (a.ggf): 1 games\r\n"
            "3 of games have been exported\r\n");
  EXPECT_EQ(Hex(ReadFile("GGS.JOU").substr(16 + 20, 1)), "63");  // "c" first
  // A missing one is the failure of that file, as in a listing.
  const TProgramResult missing = RunWthorize({"a.ggf", "nowhere.ggf"});
  // Status 1 is for a run that failed at its work, in contrast to the 2 of a wrong command line.
  // The failure is told twice, in the report and as one line on standard error.
  EXPECT_EQ(missing.ExitStatus, 1);
  EXPECT_NE(missing.Stdout.find("while opening \"nowhere.ggf\".\r\nFile not found.\r\n"),
            std::string::npos);
  EXPECT_EQ(missing.Stderr, "wthorize: nowhere.ggf: File not found\n");
}

TEST_F(CommandLineTest, WrongCommandLinesChangeNothing) {
  WriteFile("a.ggf", GameLine("a", "b"));
  // Outputs of an earlier run with contents that no run would write, so any touch of them shows.
  WriteFile("GGS_2002.wtb", "earlier database");
  WriteFile("GGS.JOU", "earlier players");
  // Error is the first line only; the hint to --help, the same for all, is added in the loop.
  const struct {
    std::vector<std::string> Args;
    const char* Error;
  } cases[] = {
      {{"--bogus"}, "wthorize: unrecognized option '--bogus'\n"},
      {{"-x"}, "wthorize: invalid option -- 'x'\n"},
      {{"-C"}, "wthorize: option requires an argument -- 'C'\n"},
      {{"--directory"}, "wthorize: option '--directory' requires an argument\n"},
      {{"-C", "no-such-dir"},
       "wthorize: cannot change to the directory 'no-such-dir': No such file or directory\n"},
      {{"-C", "a.ggf"}, "wthorize: cannot change to the directory 'a.ggf': Not a directory\n"},
      {{"-j", "0"}, "wthorize: option '--jobs' needs a number of jobs from 1 to 1024, not '0'\n"},
      {{"--jobs=many"},
       "wthorize: option '--jobs' needs a number of jobs from 1 to 1024, not 'many'\n"},
      {{"--players-from", "none.jou"},
       "wthorize: cannot start the player table from 'none.jou': File not found\n"},
      {{"--players-from", "a.ggf"},
       "wthorize: cannot start the player table from 'a.ggf': its header is that of a game "
       "database, not of a player file\n"},
      // An empty value is no format and no name.
      {{"--stats="},
       "wthorize: invalid argument '' for '--stats'; valid arguments are 'text' and 'json'\n"},
      {{"--tournament="}, "wthorize: option '--tournament' needs a name, not an empty name\n"},
      {{"--tournament", ""}, "wthorize: option '--tournament' needs a name, not an empty name\n"},
  };
  // The messages use Args[0], so each case needs at least one argument.
  for (const auto& c : cases) {
    const TProgramResult result = RunWthorize(c.Args);
    EXPECT_EQ(result.ExitStatus, 2) << c.Args[0];
    EXPECT_EQ(result.Stdout, "") << c.Args[0];
    // The s suffix makes the second part a std::string, without which two plain character pointers
    // would be added.
    EXPECT_EQ(result.Stderr, c.Error + "Try 'wthorize --help' for more information.\n"s)
        << c.Args[0];
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), "earlier database");
    EXPECT_EQ(ReadFile("GGS.JOU"), "earlier players");
    // The exact list of entries, which also shows that no temporary file and no new output is left
    // behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "a.ggf"}))
        << c.Args[0];
  }
  for (const char* arg : {"--help", "-h", "--version"}) {
    const TProgramResult result = RunWthorize({arg});
    EXPECT_EQ(result.ExitStatus, 0) << arg;
    EXPECT_NE(result.Stdout.find("wthorize"), std::string::npos) << arg;
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), "earlier database");
    // A text that cannot be written is a failure, not a quiet success.
    TRunSetup full;
    // Writes to /dev/full fail with "No space left on device", so this stands for a full disk.
    full.StdoutPath = "/dev/full";
    const TProgramResult lost = RunWthorize({arg}, full);
    EXPECT_EQ(lost.ExitStatus, 1) << arg;
    EXPECT_EQ(lost.Stderr, "wthorize: standard output: No space left on device\n") << arg;
  }
  EXPECT_NE(RunWthorize({"--help"}).Stdout.find("--decompress"), std::string::npos);
}

// Each archive is the only input in the directory when it is read, so the outputs have to equal
// those of the plain file. The whole report is not compared because it names the file.
TEST_F(CommandLineTest, CompressedArchivesGiveThePlainFilesOutputs) {
  const std::string plain = SourceFile("examples/" + Example);
  WriteFile(Example, plain);
  RunBare();
  // With the plain file still there, -z would read both, and the games would be counted twice.
  unlink(PathOf(Example).c_str());
  // One name is in capitals, because the listing has to find the endings in either case.
  const struct {
    const char* Name;
    std::string Bytes;
  } archives[] = {{"sample.ggf.gz", Gzip(plain, 9)},
                  {"SAMPLE.GGF.BZ2", Bzip2(plain, 9)},
                  {"sample.ggf.xz", Xz(plain, 6)}};
  for (const auto& archive : archives) {
    WriteFile(archive.Name, archive.Bytes);
    const TProgramResult result = RunWthorize({"-z"});
    EXPECT_EQ(result.ExitStatus, 0) << archive.Name;
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase) << archive.Name;
    EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers) << archive.Name;
    EXPECT_NE(result.Stdout.find(std::string(archive.Name).append("): 4 games")),
              std::string::npos);
    // Without -z an archive is no input of the listing.
    EXPECT_EQ(RunWthorize().Stdout.find(archive.Name), std::string::npos);
    // Removed before the next turn for the same reason as the plain file.
    unlink(PathOf(archive.Name).c_str());
  }
  // A damaged stream is a read failure of that file.
  std::string damaged = Gzip(plain, 9);
  // Half of a gzip stream has a good header but no end, so the failure comes while reading, not on
  // opening.
  damaged.resize(damaged.size() / 2);
  WriteFile("cut.ggf.gz", damaged);
  const TProgramResult result = RunWthorize({"-z"});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_NE(
      result.Stdout.find("Input/output failure in ScanGgfFile while reading \"cut.ggf.gz\".\r\n"
                         "Truncated gzip stream.\r\n"),
      std::string::npos)
      << result.Stdout;
}

TEST_F(CommandLineTest, KeepGoingPassesOverAGameWithADamagedMove) {
  WriteFile("a.ggf",
            GameLine("a", "b") + "\n" + GameLine("c", "d", "]B[f5]W[dz/12]") + GameLine("e", "f"));
  const TProgramResult failing = RunWthorize();
  EXPECT_EQ(failing.ExitStatus, 1);
  EXPECT_EQ(failing.Stderr,
            "wthorize: a.ggf:3: the move \"dz\" cannot be read: \"z\" is not a valid row digit\n");
  // With -k the damaged game costs nothing but itself: two of the three are exported and the
  // status is 0. An input that cannot be read gives 3 instead, as a later test shows.
  const TProgramResult result = RunWthorize({"-k", "--stats"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(result.Stdout.find("2 of games have been exported\r\n"), std::string::npos);
  // Cuts out the first line, since the table of --stats follows it on the same stream.
  EXPECT_EQ(result.Stderr.substr(0, result.Stderr.find('\n') + 1),
            "wthorize: a.ggf:3: passed over a game whose move \"dz\" cannot be read\n");
  // The end of the file's row: 1 in the column "unreadable", 0 in "duplicate".
  EXPECT_NE(result.Stderr.find("          1         0  a.ggf\n"), std::string::npos)
      << result.Stderr;
  // The names of the game passed over are not registered: ???, a, b, e, f.
  EXPECT_EQ(ReadFile("GGS.JOU").size(), 16u + 5 * 20u);
}

TEST_F(CommandLineTest, StatsOfTheExampleArchive) {
  WriteFile(Example, SourceFile("examples/" + Example));
  const TProgramResult result = RunWthorize({"--stats"});
  EXPECT_EQ(result.ExitStatus, 0);
  // The columns have to add up: 6 standard games and 1 of another type are the 7 games, and 4
  // complete and 2 incomplete ones the 6 standard games. With a single input the total row repeats
  // the row of the file.
  EXPECT_EQ(result.Stderr,
            "games standard complete incomplete not-othello other-type other-size no-square "
            "turned not-turned unreadable duplicate  file\n"
            "    7        6        4          2           0          1          0         0 "
            "     3          0          0         0  ggs-2002-sample.ggf\n"
            "    7        6        4          2           0          1          0         0 "
            "     3          0          0         0  (total)\n"
            "players: 7\n");
}

TEST_F(CommandLineTest, PlayersFromAnExistingPlayerFile) {
  // Three names of another file: "???", "Alice", "carol"; the games meet ALICE and bob.
  std::string jou = "\x14\x02\x0C\x14"s + std::string(4, '\0') + "\x03\x00"s + std::string(6, '\0');
  // The header above has 4 bytes of date, 4 zero bytes, the number of names as two bytes with the
  // low one first, and 6 zero bytes: 16 in all. Each name is then filled up to 20 bytes. The s
  // suffixes there keep the zero bytes, at which a plain literal would end.
  for (const char* name : {"???", "Alice", "carol"})
    jou += std::string(name) + std::string(20 - std::string(name).size(), '\0');
  WriteFile("players.jou", jou);
  WriteFile("a.ggf", GameLine("ALICE", "bob"));
  const TProgramResult result = RunWthorize({"--players-from", "players.jou"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  const std::string players = ReadFile("GGS.JOU");
  // Bytes 8 and 9 hold the number of names: the three given and bob.
  EXPECT_EQ(Hex(players.substr(8, 2)), "04 00");
  // The new name goes after those of the file, as number 3, at 16 + 3 * 20 = 76.
  EXPECT_EQ(players.substr(16 + 3 * 20, 3), "bob");
  EXPECT_EQ(players.substr(16 + 20, 5), "Alice");  // the file's spelling stays
  // The player numbers are at offsets 2 and 4 of a game record, low byte first: Black is 1, as
  // ALICE matches Alice, and White is 3. carol keeps number 2 although she has no game here.
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb").substr(16 + 2, 4)), "01 00 03 00");
}

TEST_F(CommandLineTest, TheProgressLineOnlyOnATerminal) {
  WriteFile("a.ggf", GameLine("a", "b"));
  // Here standard error does not lead to a terminal, so nothing may be drawn.
  const TProgramResult file = RunWthorize();
  EXPECT_EQ(file.Stderr, "");
  // Under a pseudo-terminal (script puts the program on one), the line is drawn and cleared.
  const TProgramResult terminal =
      Run("/usr/bin/script", {"-qec", WTHORIZE_BINARY " --jobs 2", "/dev/null"});
  EXPECT_EQ(terminal.ExitStatus, 0);
  // Everything the program writes to the terminal, standard error included, arrives in the Stdout
  // of this result.
  EXPECT_NE(terminal.Stdout.find("reading a.ggf: "), std::string::npos) << terminal.Stdout;
  EXPECT_NE(terminal.Stdout.find("games/s"), std::string::npos);
  // Return to the start of the line and erase to its end: this takes the progress line away.
  EXPECT_NE(terminal.Stdout.find("\r\x1b[K"), std::string::npos);
  // --no-progress keeps the terminal free of it.
  const TProgramResult quiet =
      Run("/usr/bin/script", {"-qec", WTHORIZE_BINARY " --no-progress", "/dev/null"});
  // "games/s" belongs to the progress line alone, so its absence shows that nothing was drawn.
  EXPECT_EQ(quiet.Stdout.find("games/s"), std::string::npos);
}

// A standard game (the wipe-out) with a "DT" tag.
std::string DatedGame(const std::string& black, const std::string& white, const std::string& date) {
  // No closing bracket is added after the date: the text of Wipeout follows it directly.
  return GameLine(black, white, "DT[" + date + Wipeout);
}

// The bytes of game `k` of a database, counted from 0: record 3 starts at 16 + 68 * 3 = 220. An
// index past the end of the data makes substr throw.
std::string Record(const std::string& database, size_t k) {
  return database.substr(16 + 68 * k, 68);
}

TEST_F(CommandLineTest, NamedArchivesAreFoundByTheirBytes) {
  const std::string plain = SourceFile("examples/" + Example);
  WriteFile(Example, plain);
  RunBare();
  // The last two names tell nothing or the wrong thing about the format: gzip data called .ggf and
  // xz data without an ending. They are read all the same, and without -z, because they are named.
  const struct {
    const char* Name;
    std::string Bytes;
  } archives[] = {{"Othello.2001.ggf.bz2", Bzip2(plain, 9)},
                  {"Othello.2001.ggf.gz", Gzip(plain, 9)},
                  {"Othello.2001.ggf.xz", Xz(plain, 6)},
                  {"renamed.ggf", Gzip(plain, 9)},
                  {"archive", Xz(plain, 6)}};
  for (const auto& archive : archives) {
    WriteFile(archive.Name, archive.Bytes);
    // The plain example is still in the directory but must not be read: with a file named, there
    // is no listing.
    const TProgramResult result = RunWthorize({archive.Name});
    EXPECT_EQ(result.ExitStatus, 0) << archive.Name << result.Stderr;
    EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase) << archive.Name;
    EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers) << archive.Name;
    EXPECT_NE(result.Stdout.find(std::string(archive.Name) + "): 4 games"), std::string::npos);
    unlink(PathOf(archive.Name).c_str());
  }
  // A listing without -z names the archives it leaves out; the bare run is what it was.
  unlink(PathOf(Example).c_str());
  // A directory without an input is no error: RunBare asserts status 0. This run replaces the
  // reference taken from the example.
  RunBare();
  WriteFile("Othello.2001.ggf.bz2", Bzip2(plain, 9));
  WriteFile("Othello.2002.ggf.xz", Xz(plain, 6));
  const TProgramResult result = RunWthorize();
  ExpectBareOutputs(result, "a listing of archives only");
  // The count covers both formats together, and the first line gives the directory because no
  // input name could.
  EXPECT_EQ(
      result.Stderr,
      "wthorize: no *.ggf file in " + Dir() +
          "\n"
          "wthorize: 2 compressed archives (*.ggf.gz, *.ggf.bz2, *.ggf.xz) not read: -z reads "
          "them\n");
}

TEST_F(CommandLineTest, TheYearTheNamesAndTheTournamentOfTheOutputs) {
  WriteFile(Example, SourceFile("examples/" + Example));
  RunBare();
  const TProgramResult year = RunWthorize({"--year=2003"});
  EXPECT_EQ(year.ExitStatus, 0);
  EXPECT_EQ(year.Stdout, Bare.Stdout);
  // The two databases differ in a single byte. The year is at offsets 10 and 11, low byte first:
  // 2002 is D2 07 and 2003 is D3 07. The creation date in the first four bytes does not follow
  // --year.
  std::string expected = BareDatabase;
  expected[10] = '\xD3';  // 2003 = 07 D3
  EXPECT_EQ(ReadFile("GGS_2003.wtb"), expected);
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase);  // the bare run's, untouched
  EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);
  // The directory is made by the test, before the run that writes into it.
  ASSERT_EQ(mkdir(PathOf("out").c_str(), 0777), 0);
  const TProgramResult named =
      RunWthorize({"--database", "out/games.wtb", "--players=out/names.jou", "--tournament=GGS"});
  EXPECT_EQ(named.ExitStatus, 0) << named.Stderr;
  EXPECT_EQ(named.Stdout, Bare.Stdout);
  // Other file names must not show in the contents, so both files equal those of the bare run.
  EXPECT_EQ(ReadFile("out/games.wtb"), BareDatabase);
  EXPECT_EQ(ReadFile("out/names.jou"), BarePlayers);
  // A 16-byte header with the date 2002-12-20 and the count 1 at offset 8, then one record of 26
  // bytes, "GGS" and zeros.
  EXPECT_EQ(Hex(ReadFile("GGS.TRN")),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 "
            "47 47 53 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // Outputs that would be one file are refused before anything is touched.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--database=GGS.JOU"},
                                               {"--players", "GGS_2002.wtb"},
                                               {"--by-year", "--database=x.wtb"},
                                               {"--tournament=t", "--players=GGS.TRN"}}) {
    // The clash is mostly with a name that was not given: GGS.JOU is the default player file,
    // GGS_2002.wtb the default database, and --tournament=t still writes GGS.TRN, since its value
    // goes into the file and not into the name. A single database name does not go with --by-year.
    const TProgramResult refused = RunWthorize(args);
    // Status 2, as for any wrong command line: this can be told from the options alone, before an
    // input is opened.
    EXPECT_EQ(refused.ExitStatus, 2) << args[0];
    EXPECT_EQ(refused.Stdout, "");
  }
  EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);
}

TEST_F(CommandLineTest, OneDatabasePerYearOfTheGames) {
  // Five of the six games are exported and become records 0 to 4 of the bare database: 0 and 3 are
  // of 2003, 1 is of 2000, and 2 and 4 have no date that can be read. The unfinished game takes no
  // record, so the last game is number 4, not 5.
  WriteFile("a.ggf", DatedGame("a", "b", "2003.12.15_01:10:17.MET") +
                         DatedGame("c", "d", "2000-4-16 11:13 EST") + GameLine("e", "f") +
                         DatedGame("a", "c", "2003.1.2_00:00:00.MET") +
                         GameLine("g", "h", "]B[f5]") + DatedGame("b", "a", "someday"));
  RunBare();
  const TProgramResult result = RunWthorize({"--by-year"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Stderr;
  // The report of the bare run stays as it was, and the files follow it in the order of their
  // years, with 0000 for the games without a readable date.
  EXPECT_EQ(result.Stdout, Bare.Stdout +
                               "     GGS_0000.wtb: 2 games\r\n"
                               "     GGS_2000.wtb: 1 games\r\n"
                               "     GGS_2003.wtb: 2 games\r\n");
  EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);  // one table numbers the players of every year
  // Builds the header byte by byte, apart from the program's own code: the date 2002-01-01, the
  // count in four bytes, two zero bytes, the year in two, then board size 8 and depth 1. Numbers
  // have the low byte first, so 2003 becomes D3 07.
  auto header = [](uint32_t count, uint16_t year) {
    std::string bytes = "\x14\x02\x01\x01"s;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(count >> (8 * i));
    bytes +=
        "\0\0"s + static_cast<char>(year & 0xFF) + static_cast<char>(year >> 8) + "\x08\0\x01\0"s;
    return bytes;
  };
  // Within a year the games keep the order of the input, and each record is the same as in the
  // single database, player numbers included.
  EXPECT_EQ(ReadFile("GGS_2003.wtb"),
            header(2, 2003) + Record(BareDatabase, 0) + Record(BareDatabase, 3));
  EXPECT_EQ(ReadFile("GGS_2000.wtb"), header(1, 2000) + Record(BareDatabase, 1));
  EXPECT_EQ(ReadFile("GGS_0000.wtb"),
            header(2, 0) + Record(BareDatabase, 2) + Record(BareDatabase, 4));
  // With --year the games without a readable date go to that year.
  const TProgramResult undated = RunWthorize({"--by-year", "--year", "1999"});
  EXPECT_EQ(undated.ExitStatus, 0);
  // The same two games as in GGS_0000.wtb above; only the year in the header differs.
  EXPECT_EQ(ReadFile("GGS_1999.wtb"),
            header(2, 1999) + Record(BareDatabase, 2) + Record(BareDatabase, 4));
}

// A database of a year that is first met during the run, and is the player file by a link: the
// set is refused at its commit, and nothing is changed.
TEST_F(CommandLineTest, AYearsDatabaseThatIsThePlayerFileIsRefused) {
  WriteFile("a.ggf", DatedGame("a", "b", "2003.12.15_01:10:17.MET"));
  WriteFile("GGS.JOU", "older player file");
  // The database name leads to the player file. It is not known from the command line, but only
  // once the game's date has been read, so the status is 1 and not the 2 of a refused command
  // line.
  ASSERT_EQ(symlink("GGS.JOU", PathOf("GGS_2003.wtb").c_str()), 0);
  const TProgramResult result = RunWthorize({"--by-year"});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stderr,
            "wthorize: GGS.JOU and GGS_2003.wtb are the same file, which cannot hold both "
            "outputs; nothing was changed\n");
  EXPECT_EQ(ReadFile("GGS.JOU"), "older player file");
  // The link is still there, and no unfinished output is left beside it.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2003.wtb", "a.ggf"}));
}

TEST_F(CommandLineTest, SortedListingGivesTheOrderOfTheNames) {
  // The order of the bytes, not of a dictionary: "M" is 4D and comes before "a" at 61, "a.GGF"
  // comes before "a.ggf" because "G" is smaller than "g", and E9 is last, which needs bytes
  // compared as unsigned.
  const std::vector<std::string> sorted = {"M.ggf", "a.GGF", "a.ggf", "b.ggf", "\xe9.ggf"};
  // Written in another order, so that a listing in order of creation would not pass. The player
  // names carry the file name, so a change of order shows in the player file too.
  for (const std::string name : {"b.ggf", "\xe9.ggf", "a.ggf", "M.ggf", "a.GGF"})
    WriteFile(name, GameLine(name + "-black", name + "-white"));
  // The reference names the files in the expected order; --sort has to give the same report and
  // files from the listing.
  Bare = RunWthorize(sorted);
  BareDatabase = ReadFile("GGS_2002.wtb");
  BarePlayers = ReadFile("GGS.JOU");
  ExpectBareOutputs(RunWthorize({"--sort"}), "--sort");
  // Named files keep the order given.
  const TProgramResult named = RunWthorize({"--sort", "b.ggf", "a.ggf"});
  // Compares the places in the report: b.ggf, named first, is also reported first.
  EXPECT_LT(named.Stdout.find("(b.ggf)"), named.Stdout.find("(a.ggf)"));
}

TEST_F(CommandLineTest, KeepGoingPassesOverInputsThatCannotBeRead) {
  WriteFile("a.ggf", GameLine("a", "b"));
  WriteFile("c.ggf", GameLine("c", "d") + GameLine("a", "e"));
  // The name promises gzip but the bytes do not hold it, so it fails after opening. The missing
  // file and the directory fail on opening, and the messages below differ accordingly.
  WriteFile("bad.ggf.gz", "not gzip at all");
  ASSERT_EQ(mkdir(PathOf("dir.ggf").c_str(), 0777), 0);
  // The reference reads just the two good files; the run with -k has to give the same outputs
  // despite the three bad inputs between them.
  Bare = RunWthorize({"a.ggf", "c.ggf"});
  BareDatabase = ReadFile("GGS_2002.wtb");
  BarePlayers = ReadFile("GGS.JOU");
  // Without -k the missing file fails the run, although the other two inputs are good.
  const TProgramResult failing = RunWthorize({"-z", "a.ggf", "missing.ggf", "c.ggf"});
  EXPECT_EQ(failing.ExitStatus, 1);
  const TProgramResult result =
      RunWthorize({"-kz", "a.ggf", "missing.ggf", "bad.ggf.gz", "dir.ggf", "c.ggf"});
  // A status of its own, neither 0 nor 1: outputs were written, but whole inputs or the rest of
  // one are missing from them.
  EXPECT_EQ(result.ExitStatus, 3);
  EXPECT_EQ(result.Stderr,
            "wthorize: missing.ggf: passed over this input, which cannot be opened: File not "
            "found\n"
            "wthorize: bad.ggf.gz: passed over the rest of this input: Not in gzip format\n"
            "wthorize: dir.ggf: passed over this input, which cannot be opened: Not a regular "
            "file: it is a directory\n");
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase);
  EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);
  // An input passed over still has its line in the report, with 0 games.
  EXPECT_NE(result.Stdout.find("     GGS Database (missing.ggf): 0 games\r\n"), std::string::npos);
  EXPECT_NE(result.Stdout.find("3 of games have been exported\r\n"), std::string::npos);
}

TEST_F(CommandLineTest, TheSameInputTwice) {
  const std::string games = GameLine("a", "b") + GameLine("c", "d") + GameLine("g", "h", "]B[f5]");
  WriteFile("a.ggf", games);
  // A second name for the same file. Nothing in the name shows this, so the program has to compare
  // the files themselves.
  ASSERT_EQ(link(PathOf("a.ggf").c_str(), PathOf("hard.ggf").c_str()), 0);
  Bare = RunWthorize({"a.ggf"});
  BareDatabase = ReadFile("GGS_2002.wtb");
  BarePlayers = ReadFile("GGS.JOU");
  // Four names for one file: by another path, by a hard link and by the very same name. It is read
  // at the first, and each of the other three gets a line.
  const TProgramResult twice = RunWthorize({"a.ggf", "./a.ggf", "hard.ggf", "a.ggf"});
  ExpectBareOutputs(twice, "named twice");
  EXPECT_EQ(twice.Stderr,
            "wthorize: ./a.ggf: the same file as a.ggf, read once\n"
            "wthorize: hard.ggf: the same file as a.ggf, read once\n"
            "wthorize: a.ggf: the same file as a.ggf, read once\n");
  // --unique passes over a game text met before, in this file or another.
  unlink(PathOf("hard.ggf").c_str());
  // The archive repeats the three games of a.ggf and then the first of them once more, so there
  // are games met in another file and one met twice in the same file.
  WriteFile("a.ggf.gz", Gzip(games + GameLine("a", "b"), 9));
  // Two different files whose names differ by .gz alone: they are both read, and the line is only
  // a hint.
  const TProgramResult plain = RunWthorize({"-z"});
  EXPECT_EQ(plain.Stderr,
            "wthorize: a.ggf.gz and a.ggf may hold the same games: --unique reads "
            "each game once\n");
  const TProgramResult unique = RunWthorize({"--unique", "--stats", "a.ggf", "a.ggf.gz"});
  EXPECT_EQ(unique.ExitStatus, 0);
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase);
  EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);
  EXPECT_NE(unique.Stdout.find("     Exported GGS Database (a.ggf.gz): 0 games\r\n"),
            std::string::npos);
  // The last columns are "unreadable" and "duplicate". The 3 are the complete games of the
  // archive, a-b, c-d and a-b again; its unfinished game is not in that count.
  EXPECT_NE(unique.Stderr.find("         0         3  a.ggf.gz\n"), std::string::npos)
      << unique.Stderr;
}

// An output that is an input, by its name or a link, would put a database in the place of the
// archive: refused, nothing written. A hard link of an input is another file name, replaced
// without touching the input.
TEST_F(CommandLineTest, AnOutputThatIsAnInputIsRefused) {
  const std::string games = GameLine("a", "b");
  WriteFile("a.ggf", games);
  // The case without arguments has to be last: its link GGS.JOU stays in the directory, and the
  // runs before it would meet it as their default player file.
  const struct {
    std::vector<std::string> Args;
    const char* Line;
  } cases[] = {
      {{"--database=a.ggf"}, "wthorize: a.ggf is the input a.ggf"},
      {{"--players=./a.ggf", "a.ggf"}, "wthorize: ./a.ggf is the input a.ggf"},
      {{}, "wthorize: GGS.JOU is the input a.ggf"},  // GGS.JOU -> a.ggf
  };
  for (const auto& c : cases) {
    // No options here, so it is the default name of the player file that leads to the input.
    if (c.Args.empty()) {
      ASSERT_EQ(symlink("a.ggf", PathOf("GGS.JOU").c_str()), 0);
    }
    const TProgramResult result = RunWthorize(c.Args);
    EXPECT_EQ(result.ExitStatus, 1) << result.Stderr;
    EXPECT_EQ(result.Stderr,
              std::string(c.Line) + ", which an output cannot replace; nothing was changed\n");
    EXPECT_EQ(ReadFile("a.ggf"), games);
    // The other output of the same run must not appear either: the two are written together or not
    // at all.
    EXPECT_FALSE(std::filesystem::exists(PathOf("GGS_2002.wtb")));
  }
  unlink(PathOf("GGS.JOU").c_str());
  // Now both names are the same file on disk, not a link to a name. The run must put a new file
  // under the name GGS.JOU; writing into the old one would overwrite the archive.
  ASSERT_EQ(link(PathOf("a.ggf").c_str(), PathOf("GGS.JOU").c_str()), 0);
  EXPECT_EQ(RunWthorize().ExitStatus, 0);
  EXPECT_EQ(ReadFile("a.ggf"), games);
}

TEST_F(CommandLineTest, EachDirectoryRelativeToTheOneBefore) {
  ASSERT_EQ(mkdir(PathOf("a").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(PathOf("a/b").c_str(), 0777), 0);
  WriteFile("a/b/x.ggf", GameLine("a", "b"));
  // The second directory is looked up inside the first, so the run works in a/b. Both spellings of
  // the option count alike.
  const TProgramResult result = RunWthorize({"-C", "a", "--directory=b"});
  EXPECT_EQ(result.ExitStatus, 0);
  // A header and one game, 84 bytes, found where the input was.
  EXPECT_EQ(ReadFile("a/b/GGS_2002.wtb").size(), 16u + 68u);
  // A full path does not depend on the directories before it, and "." stays where the run is.
  const TProgramResult absolute = RunWthorize({"-C", "a", "-C", PathOf("a/b"), "-C", "."});
  EXPECT_EQ(absolute.ExitStatus, 0);
  const TProgramResult missing = RunWthorize({"-C", "a", "-C", "c"});
  EXPECT_EQ(missing.ExitStatus, 2);
  // The message joins the parts to 'a/c', so it shows which directory was meant. The rest of the
  // text, the hint to --help, is cut off.
  EXPECT_EQ(missing.Stderr.substr(0, missing.Stderr.find('\n')),
            "wthorize: cannot change to the directory 'a/c': No such file or directory");
}

TEST_F(CommandLineTest, OptionsAfterFilesWhateverTheEnvironment) {
  // The first game has a move that cannot be read, so a status of 0 with one game exported is
  // possible only if -k was taken as an option.
  WriteFile("g.ggf", GameLine("a", "b", "]B[f5]W[dz/12]") + GameLine("c", "d"));
  TRunSetup posix;
  // With POSIXLY_CORRECT set, getopt_long by default stops at the first operand and would take
  // "-k" for a file name. It is set through InChild and not in the test itself, where it would
  // last for the tests that follow.
  posix.InChild = [] { setenv("POSIXLY_CORRECT", "1", 1); };
  const TProgramResult result = RunWthorize({"g.ggf", "-k"}, posix);
  EXPECT_EQ(result.ExitStatus, 0) << result.Stdout << result.Stderr;
  EXPECT_NE(result.Stdout.find("1 of games have been exported"), std::string::npos);
}

// The three programs read their command lines alike and refuse in getopt_long's words, the
// whole word of an ambiguous option and the whole name of an abbreviated one included.
TEST_F(CommandLineTest, TheThreeProgramsRefuseInTheSameWords) {
  WriteFile("a.ggf", GameLine("a", "b"));
  const std::string wthorize = WTHORIZE_BINARY, dump = WTHOR_DUMP_BINARY,
                    solve = WTHOR_SOLVE_BINARY;
  // An unknown or ambiguous option is shown as it was typed, "--p=1", but one known from its
  // beginning by its whole name, "--directory" for "--dir". In "-h\x1b" the h is valid, yet no
  // help may be printed: the whole command line is checked first. Control bytes appear as three
  // octal digits, so 1b is 033 and 7f is 177.
  const struct {
    // A reference to one of the three strings above, which live until the end of the test.
    const std::string& Program;
    std::vector<std::string> Args;
    const char* Error;
  } cases[] = {
      {wthorize, {"--=1"}, "wthorize: unrecognized option '--=1'"},
      {dump, {"--=1", "a.wtb"}, "wthor-dump: unrecognized option '--=1'"},
      {solve, {"--=1"}, "wthor-solve: unrecognized option '--=1'"},
      {wthorize, {"--p=1"},
       "wthorize: option '--p=1' is ambiguous; possibilities: '--players' '--players-from' "
       "'--progress'"},
      {dump, {"--js=1", "a.wtb"},
       "wthor-dump: option '--js=1' is ambiguous; possibilities: '--json' '--jsonl'"},
      {solve, {"--j=3"}, "wthor-solve: option '--j=3' is ambiguous; possibilities: '--jobs' '--json'"},
      {wthorize, {"--dir"}, "wthorize: option '--directory' requires an argument"},
      {dump, {"a.wtb", "--boa"}, "wthor-dump: option '--board' requires an argument"},
      {solve, {"--jo"}, "wthor-solve: option '--jobs' requires an argument"},
      {wthorize, {"--he=x"}, "wthorize: option '--help' doesn't allow an argument"},
      {dump, {"--he=x"}, "wthor-dump: option '--help' doesn't allow an argument"},
      {solve, {"--js=1"}, "wthor-solve: option '--json' doesn't allow an argument"},
      {wthorize, {"-h\x1b"}, "wthorize: invalid option -- '\\033'"},
      {dump, {"-h\x1b"}, "wthor-dump: invalid option -- '\\033'"},
      {solve, {"-h\x1b"}, "wthor-solve: invalid option -- '\\033'"},
      // wthor-solve shows a backslash doubled, as in the texts of the positions it reports.
      {wthorize, {"--a\\b\x7f"}, "wthorize: unrecognized option '--a\\b\\177'"},
      {solve, {"--a\\b\x7f"}, "wthor-solve: unrecognized option '--a\\\\b\\177'"},
      // Empty values are refused like other bad ones.
      {dump, {"--game=", "a.wtb"},
       "wthor-dump: invalid argument '' for '--game': give the game's number, from 1"},
      {solve, {"--jobs="}, "wthor-solve: option '--jobs' needs a number from 1 to 1024, not ''"},
  };
  for (const auto& c : cases) {
    const TProgramResult result = Run(c.Program, c.Args);
    // The part after the last slash, which is the name the program gives in its hint.
    const std::string name = c.Program.substr(c.Program.rfind('/') + 1);
    EXPECT_EQ(result.ExitStatus, 2) << c.Error;
    EXPECT_EQ(result.Stdout, "") << c.Error;
    EXPECT_EQ(result.Stderr,
              c.Error + "\nTry '"s + name + " --help' for more information.\n");
    // No program may leave a file behind; a.ggf would be a valid input for wthorize.
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.ggf"}) << c.Error;
  }
  // Options after operands, whatever the environment says.
  TRunSetup posix;
  posix.InChild = [] { setenv("POSIXLY_CORRECT", "1", 1); };
  // -q comes after an operand and is still refused as an option. Taken for a second file name, it
  // would give another message.
  EXPECT_EQ(Run(solve, {"p.txt", "-q"}, posix).Stderr,
            "wthor-solve: invalid option -- 'q'\nTry 'wthor-solve --help' for more information.\n");
  EXPECT_EQ(Run(dump, {"a.wtb", "-q"}, posix).Stderr,
            "wthor-dump: invalid option -- 'q'\nTry 'wthor-dump --help' for more information.\n");
}

TEST_F(CommandLineTest, PlayersFromTheRunsOwnPlayerFileRoundTrips) {
  // 25 bytes, of which a record keeps the first 19.
  const std::string longName = "a-name-of-twenty-five-byt";
  WriteFile("a.ggf", GameLine(longName, "bob") + GameLine("carol", longName) +
                         GameLine(longName.substr(0, 19), "bob") +
                         GameLine("Bob", "A-NAME-OF-TWENTY-FIVE-BYTES!"));
  RunBare();
  // Two longer names that begin alike and the name of just those 19 bytes, all three stored as
  // the same 19 bytes: each keeps its number.
  ASSERT_EQ(BarePlayers.size(), 16u + 6 * 20u);
  // GGS.JOU is read as the start of the table and then replaced by the run. It must come out byte
  // for byte the same, with no name added for the long ones that are stored cut.
  ExpectBareOutputs(RunWthorize({"--players-from", "GGS.JOU"}), "--players-from GGS.JOU");
  // Reads what the run before has written, so a change that grows from run to run would show.
  ExpectBareOutputs(RunWthorize({"--players-from", "GGS.JOU"}), "a second time");
  // A player file whose player 0 is not ??? is refused, one of no names included.
  WriteFile("none.jou", "\x14\x02\x0C\x14"s + std::string(12, '\0'));
  WriteFile("alice.jou", "\x14\x02\x0C\x14"s + std::string(4, '\0') + "\x01"s +
                             std::string(7, '\0') + "Alice" + std::string(15, '\0'));
  for (const char* file : {"none.jou", "alice.jou"}) {
    const TProgramResult refused = RunWthorize({"--players-from", file});
    EXPECT_EQ(refused.ExitStatus, 2) << file;
    // The search starts at 10, after "wthorize: ", to pass the first colon; the text is compared
    // up to the next one, so the reason given after it stays open.
    EXPECT_EQ(refused.Stderr.substr(0, refused.Stderr.find(':', 10)),
              "wthorize: cannot start the player table from '" + std::string(file) + "'");
    EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);
  }
}

TEST_F(CommandLineTest, QuietAndJsonStats) {
  WriteFile(Example, SourceFile("examples/" + Example));
  RunBare();
  // -q empties the report but not standard error, where the statistics go, so the output there is
  // JSON alone and can be read by a program.
  const TProgramResult quiet = RunWthorize({"-q", "--stats=json"});
  EXPECT_EQ(quiet.ExitStatus, 0);
  EXPECT_EQ(quiet.Stdout, "");
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), BareDatabase);
  EXPECT_EQ(ReadFile("GGS.JOU"), BarePlayers);
  // rfind from position 0 can match only at the start, so 0 means that the text begins this way.
  // The numbers are those of the table of --stats: 7 games, 6 standard, 4 complete.
  EXPECT_EQ(quiet.Stderr.rfind("{\"files\":[{\"file\":\"ggs-2002-sample.ggf\",\"games\":7,"
                               "\"standard\":6,\"complete\":4,",
                               0),
            0u)
      << quiet.Stderr;
  const std::string end = ",\"players\":7,\"players_not_written\":0}\n";
  // Compares the end, with the line break that closes the one line of JSON. The fields between the
  // two parts are not checked here.
  EXPECT_EQ(quiet.Stderr.substr(quiet.Stderr.size() - end.size()), end);
  // A failure still reaches a person: by its line on standard error.
  const TProgramResult failed = RunWthorize({"-q", "missing.ggf"});
  EXPECT_EQ(failed.ExitStatus, 1);
  EXPECT_EQ(failed.Stdout, "");
  EXPECT_EQ(failed.Stderr, "wthorize: missing.ggf: File not found\n");
}

TEST_F(CommandLineTest, TheProgressLineFitsANarrowTerminal) {
  // The name alone is longer than the 40 columns set below, so it has to be shortened to fit.
  WriteFile("a-file-with-a-name-much-longer-than-the-terminal-is-wide.ggf", GameLine("a", "b"));
  // The width is set inside the command because it belongs to the terminal that script makes for
  // it.
  const TProgramResult terminal = Run(
      "/bin/sh", {"-c", "script -qec 'stty cols 40; " WTHORIZE_BINARY " --progress' /dev/null"});
  EXPECT_EQ(terminal.ExitStatus, 0);
  // Every drawing is one "\r", at most 39 columns, and "\x1b[K".
  size_t drawings = 0;
  // Goes through the returns one by one. Those of the line ends and of the final clearing are
  // followed by something else than "reading" and are passed over.
  for (size_t at = terminal.Stdout.find("\r"); at != std::string::npos;
       at = terminal.Stdout.find("\r", at + 1)) {
    const size_t end = terminal.Stdout.find("\x1b[K", at);
    if (end == std::string::npos || terminal.Stdout.compare(at + 1, 7, "reading") != 0) continue;
    ++drawings;
    // The text between the return and the clearing sequence. It may fill 39 of the 40 columns; a
    // line that reached the edge could wrap, and the next return would then not go back to its
    // start.
    EXPECT_LE(end - at - 1, 39u) << terminal.Stdout.substr(at, end - at);
  }
  // Without a drawing the loop would check nothing and the test would pass.
  EXPECT_GT(drawings, 0u) << terminal.Stdout;
}

TEST(Shown, ControlBytesAreEscapedAsLsShowsThem) {
  // Bytes below 20 and 7f become a backslash and three octal digits: 1f is 037. Bytes from 80 up
  // stay as they are, so names in UTF-8 remain readable. A backslash is not doubled either, so the
  // text is meant for reading and cannot be turned back with certainty. The zero byte needs the s
  // suffix to be in the string at all.
  const struct {
    std::string Text, Shown;
  } cases[] = {
      {"", ""},
      {"plain name.ggf", "plain name.ggf"},
      {"e\033]0;TITLE\007\033[2J.ggf", "e\\033]0;TITLE\\007\\033[2J.ggf"},
      {"forged\nline\r", "forged\\012line\\015"},
      {"\x1f \x7f \x80\xe9\xff \\", "\\037 \\177 \x80\xe9\xff \\"},
      {"\0"s, "\\000"},
  };
  for (const auto& c : cases) EXPECT_EQ(wthorize::Shown(c.Text), c.Shown) << c.Text;
}

// A name that would retitle and clear a terminal: shown escaped wherever a person reads it,
// written as it is into a file or a pipe.
TEST_F(CommandLineTest, NamesAndMoveTextsWithControlBytes) {
  // ESC ]0; up to the byte 07 sets the title of a terminal, and ESC [2J clears its screen.
  const std::string name = "e\033]0;TITLE\007\033[2J.ggf";
  const std::string shown = "e\\033]0;TITLE\\007\\033[2J.ggf";
  // The row of the move "d\033z" is an escape byte, so a move text from inside the file gets into
  // the messages as well as the file name.
  WriteFile(name, GameLine("a", "b") + GameLine("c", "d", "]B[f5]W[d\033z]"));
  const TProgramResult failing = RunWthorize();
  EXPECT_EQ(failing.ExitStatus, 1);
  // The same text in both forms from one run: unchanged in the report, which goes to a pipe here,
  // and escaped on standard error, although that is no terminal either.
  EXPECT_NE(failing.Stdout.find("\"d\033z\""), std::string::npos);  // a pipe: as it is
  EXPECT_EQ(failing.Stderr, "wthorize: " + shown +
                                ":2: the move \"d\\033z\" cannot be read: \"\\033\" is not a "
                                "valid row digit\n")
      << failing.Stderr;
  const TProgramResult kept = RunWthorize({"-k", "--stats"});
  EXPECT_EQ(kept.ExitStatus, 0);
  EXPECT_NE(kept.Stdout.find("     GGS Database (" + name + "): 1 games\r\n"), std::string::npos);
  // No escape byte at all, which covers the message about the game and the table together.
  EXPECT_EQ(kept.Stderr.find('\033'), std::string::npos) << kept.Stderr;
  EXPECT_NE(kept.Stderr.find("wthorize: " + shown +
                             ":2: passed over a game whose move "
                             "\"d\\033z\" cannot be read\n"),
            std::string::npos)
      << kept.Stderr;
  EXPECT_NE(kept.Stderr.find("  " + shown + "\n"), std::string::npos);  // the --stats row
  // On a terminal (script puts the program on one) the report and the progress line escape it.
  const TProgramResult terminal =
      Run("/usr/bin/script", {"-qec", WTHORIZE_BINARY " -k --progress", "/dev/null"});
  EXPECT_EQ(terminal.ExitStatus, 0);
  // Looks for the title sequence and not for any escape byte, because the progress line uses ESC
  // [K itself.
  EXPECT_EQ(terminal.Stdout.find("\033]0;"), std::string::npos);
  EXPECT_NE(terminal.Stdout.find("     GGS Database (" + shown + "): 1 games"), std::string::npos)
      << terminal.Stdout;
}

}  // namespace
