// The converter as its users run it: the built executable in a fresh directory of real files,
// with the exact bytes of its report and of both output files compared.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "games.h"
#include "run_fixture.h"

namespace {

using namespace std::string_literals;

constexpr const char* EmptyDatabase = "14 02 01 01 00 00 00 00 00 00 D2 07 08 00 01 00";
constexpr const char* ReportStart = "Analysing GGS databases (8x8 standard)\r\n";

std::string StandardGame(const std::string& black, const std::string& white,
                         const std::string& moves = Wipeout) {
  return "(;GM[Othello]PC[GGS/os]PB[" + black + "]PW[" + white +
         "]TY[8]RE[+64.000]BO[8 -------- "
         "-------- -------- ---O*--- ---*O--- -------- -------- -------- *]" +
         moves + ";)";
}

std::string WipeoutRecord(const char* black, const char* white) {
  std::string record = "00 00 "s + black + " 00 " + white + " 00 0D 0D " + WipeoutRecordMoves;
  for (int i = 9; i < 60; ++i) record += " 00";
  return record;
}

std::string Report(const std::string& file, int analysed, int exported) {
  return ReportStart + "     GGS Database ("s + file + "): " + std::to_string(analysed) +
         " games\r\nExporting #" + std::to_string(analysed) +
         " GGS games (8x8 standard) to WTHOR database\r\n     Exported GGS Database (" + file +
         "): " + std::to_string(exported) + " games\r\n" + std::to_string(exported) +
         " of games have been exported\r\n";
}

std::string NameRecord(const std::string& name) {
  return Hex(name + std::string(20 - name.size(), '\0'));
}

class ConverterTest : public TempDirTest {};

TEST_F(ConverterTest, NoInputFile) {
  WriteFile("notes.txt", StandardGame("a", "b"));
  WriteFile("GGS_2002.wtb", "an older database");
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stderr, "wthorize: no *.ggf file in " + Dir() + "\n");
  EXPECT_EQ(result.Stdout, ReportStart +
                               "Exporting #0 GGS games (8x8 standard) to WTHOR database\r\n"
                               "0 of games have been exported\r\n"s);
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb")), EmptyDatabase);
  EXPECT_EQ(Hex(ReadFile("GGS.JOU")),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 " + NameRecord("???"));
}

// The example archive shipped with the project; the expected files were checked against an
// independent replay of its games when they were written.
TEST_F(ConverterTest, TheExampleArchive) {
  const std::string name = "ggs-2002-sample.ggf";
  std::ifstream in(WTHORIZE_SOURCE_DIR "/examples/" + name, std::ios::binary);
  WriteFile(name, std::string(std::istreambuf_iterator<char>(in), {}));
  std::ifstream wtb(WTHORIZE_SOURCE_DIR "/tests/data/ggs-2002-sample.wtb", std::ios::binary);
  std::ifstream jou(WTHORIZE_SOURCE_DIR "/tests/data/ggs-2002-sample.jou", std::ios::binary);
  const std::string database(std::istreambuf_iterator<char>(wtb), {});
  const std::string players(std::istreambuf_iterator<char>(jou), {});
  for (const std::vector<std::string>& jobs :
       {std::vector<std::string>{}, {"-j", "1"}, {"-j", "4"}}) {
    const TProgramResult result = RunWthorize(jobs);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Stdout, Report(name, 4, 4));
    EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb")), Hex(database));
    EXPECT_EQ(Hex(ReadFile("GGS.JOU")), Hex(players));
  }
}

TEST_F(ConverterTest, TwoGamesOnOneLineAndNamesDifferingInCase) {
  WriteFile("games.ggf", StandardGame("Alice", "bob") + StandardGame("ALICE", "BOB") + "\r\n" +
                             StandardGame("carol", "alice", "]B[f5]W[d6]") + "\r\n");
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stdout, Report("games.ggf", 2, 2));
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb")), "14 02 01 01 02 00 00 00 00 00 D2 07 08 00 01 00 " +
                                               WipeoutRecord("01", "02") + " " +
                                               WipeoutRecord("01", "02"));
  EXPECT_EQ(Hex(ReadFile("GGS.JOU")), "14 02 0C 14 00 00 00 00 04 00 00 00 00 00 00 00 " +
                                          NameRecord("???") + " " + NameRecord("Alice") + " " +
                                          NameRecord("bob") + " " + NameRecord("carol"));
}

TEST_F(ConverterTest, AGameOverSeveralLinesAndAByte26) {
  // The split game's last line holds no "(;": its text runs from the line's second byte and
  // holds the tags of a standard game by itself, so it counts, with empty names. Nothing after
  // the byte 26 is read.
  WriteFile("split.ggf",
            "(;GM[Othello]PB[lost]PW[names]TY[8]\n"
            "xGM[Othello]TY[8]" +
                std::string(Wipeout) + ";)\r\n" + StandardGame("a", "b") + "\x1a" +
                StandardGame("c", "d") + "\n");
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stdout, Report("split.ggf", 2, 2));
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb")), "14 02 01 01 02 00 00 00 00 00 D2 07 08 00 01 00 " +
                                               WipeoutRecord("01", "01") + " " +
                                               WipeoutRecord("02", "03"));
  EXPECT_EQ(Hex(ReadFile("GGS.JOU")), "14 02 0C 14 00 00 00 00 04 00 00 00 00 00 00 00 " +
                                          NameRecord("???") + " " + NameRecord("") + " " +
                                          NameRecord("a") + " " + NameRecord("b"));
}

TEST_F(ConverterTest, EveryMatchingNameIsReadInListingOrder) {
  WriteFile("X.GGF", StandardGame("x", "y"));
  WriteFile(".hidden.ggf", StandardGame("h", "i") + "\n" + StandardGame("h", "j"));
  WriteFile("skip.ggf.txt", StandardGame("s", "t"));
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(result.Stdout.find("     GGS Database (X.GGF): 1 games\r\n"), std::string::npos);
  EXPECT_NE(result.Stdout.find("     Exported GGS Database (.hidden.ggf): 2 games\r\n"),
            std::string::npos);
  EXPECT_NE(result.Stdout.find("3 of games have been exported\r\n"), std::string::npos);
  EXPECT_EQ(result.Stdout.find("skip"), std::string::npos);
  EXPECT_EQ(ReadFile("GGS_2002.wtb").size(), 16u + 3 * 68u);
}

// Each failure ends the run with the two-line report and status 1. The outputs of an earlier run
// stay exactly as they were, and nothing of the failed run is left behind; an output that is
// not a regular file is written in place, so what it received is not checked.
struct FailureCase {
  const char* Name;
  void (*Setup)(const TempDirTest&);
  const char* Stdout;  // the whole report
  bool InPlace;        // the database is a device or FIFO, written in place
  const char* Stderr = "";  // the one line on standard error
};

const FailureCase FailureCases[] = {
    {"BadMoveRow",
     [](const TempDirTest& t) {
       t.WriteFile("bad.ggf",
                   StandardGame("a", "b") + "\n" + StandardGame("a", "b", "]B[f5]W[dz]"));
     },
     "Analysing GGS databases (8x8 standard)\r\n"
     "Number conversion failure in ParseMove while reading the move \"dz\".\r\n"
     "\"z\" is not a valid row digit.\r\n",
     false, "wthorize: bad.ggf:2: the move \"dz\" cannot be read: \"z\" is not a valid row digit\n"},
    {"DirectoryNamedLikeAnInput",
     [](const TempDirTest& t) { mkdir(t.PathOf("old.ggf").c_str(), 0777); },
     "Analysing GGS databases (8x8 standard)\r\n"
     "Input/output failure in ScanGgfFile while opening \"old.ggf\".\r\n"
     "Not a regular file: it is a directory.\r\n",
     false, "wthorize: old.ggf: Not a regular file: it is a directory\n"},
    {"FifoDoesNotHangTheRun", [](const TempDirTest& t) { mkfifo(t.PathOf("p.ggf").c_str(), 0666); },
     "Analysing GGS databases (8x8 standard)\r\n"
     "Input/output failure in ScanGgfFile while opening \"p.ggf\".\r\n"
     "Not a regular file: it is a FIFO.\r\n",
     false, "wthorize: p.ggf: Not a regular file: it is a FIFO\n"},
    {"LinkToADeviceIsNotReadForever",
     [](const TempDirTest& t) { EXPECT_EQ(symlink("/dev/zero", t.PathOf("zero.ggf").c_str()), 0); },
     "Analysing GGS databases (8x8 standard)\r\n"
     "Input/output failure in ScanGgfFile while opening \"zero.ggf\".\r\n"
     "Not a regular file: it is a character device.\r\n",
     false, "wthorize: zero.ggf: Not a regular file: it is a character device\n"},
    {"InputThatVanished",
     [](const TempDirTest& t) { EXPECT_EQ(symlink("nowhere", t.PathOf("gone.ggf").c_str()), 0); },
     "Analysing GGS databases (8x8 standard)\r\n"
     "Input/output failure in ScanGgfFile while opening \"gone.ggf\".\r\n"
     "File not found.\r\n",
     false, "wthorize: gone.ggf: File not found\n"},
    {"DatabaseOnAFullDisk",
     [](const TempDirTest& t) {
       t.WriteFile("a.ggf", StandardGame("a", "b"));
       unlink(t.PathOf("GGS_2002.wtb").c_str());
       EXPECT_EQ(symlink("/dev/full", t.PathOf("GGS_2002.wtb").c_str()), 0);
     },
     "Analysing GGS databases (8x8 standard)\r\n"
     "     GGS Database (a.ggf): 1 games\r\n"
     "Exporting #1 GGS games (8x8 standard) to WTHOR database\r\n"
     "Input/output failure in WriteGameFileHeader while writing \"GGS_2002.wtb\".\r\n"
     "Disk full.\r\n",
     true, "wthorize: cannot write GGS_2002.wtb: No space left on device\n"},
    {"DatabaseIsAFifoWithoutReader",
     [](const TempDirTest& t) {
       unlink(t.PathOf("GGS_2002.wtb").c_str());
       mkfifo(t.PathOf("GGS_2002.wtb").c_str(), 0666);
     },
     "Input/output failure in the conversion run while creating \"GGS_2002.wtb\".\r\n"
     "Input/output error 6 (No such device or address).\r\n",
     true, "wthorize: cannot create GGS_2002.wtb: No such device or address\n"},
};

class FailureTest : public TempDirTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, EndsTheRunWithTheReport) {
  const FailureCase& c = GetParam();
  WriteFile("GGS.JOU", "older player file");
  WriteFile("GGS_2002.wtb", "older database");
  c.Setup(*this);
  // The same with the games read on the main thread alone and on several.
  for (const std::vector<std::string>& jobs :
       {std::vector<std::string>{}, {"-j", "1"}, {"-j", "4"}}) {
    const TProgramResult result = RunWthorize(jobs);
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Stdout, c.Stdout);
    EXPECT_EQ(result.Stderr, c.Stderr);
    if (!c.InPlace) {
      EXPECT_EQ(ReadFile("GGS_2002.wtb"), "older database");
    }
    EXPECT_EQ(ReadFile("GGS.JOU"), "older player file");
    for (const std::string& name : Entries())
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Converter, FailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(ConverterTest, APlayerFileThatCannotBeCreated) {
  WriteFile("a.ggf", StandardGame("a", "b"));
  WriteFile("GGS_2002.wtb", "older database");
  mkdir(PathOf("GGS.JOU").c_str(), 0777);
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stdout, Report("a.ggf", 1, 1) +
                               "Input/output failure in WritePlayerFile while creating "
                               "\"GGS.JOU\".\r\nInput/output error 21 (Is a directory).\r\n");
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), "older database");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "a.ggf"}));
}

// Name records hold at most 19 bytes and a zero byte, whatever the bytes are.
TEST_F(ConverterTest, NamesOfEveryLengthAndByte) {
  const std::string high = "\x80\xE9\xFF", n19(19, 'n'), n20(20, 't'), n64(64, 's');
  WriteFile("names.ggf", StandardGame(high, "") + "\n" + StandardGame(n19, n20) + "\n" +
                             StandardGame(n64, "", "]B[f5]") + "\n");
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(Hex(ReadFile("GGS.JOU")),
            "14 02 0C 14 00 00 00 00 06 00 00 00 00 00 00 00 " + NameRecord("???") + " " +
                NameRecord(high) + " " + NameRecord("") + " " + NameRecord(n19) + " " +
                NameRecord(n20.substr(0, 19)) + " " + NameRecord(n64.substr(0, 19)));
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb").substr(16, 6)), "00 00 01 00 02 00");
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb").substr(16 + 68, 6)), "00 00 03 00 04 00");
}

// The disk fills up in the export pass: the failure report names the database, and the outputs of
// the earlier run stay.
TEST_F(ConverterTest, TheDiskFillsUpInTheExportPass) {
  std::string games;
  for (int i = 0; i < 10; ++i) games += StandardGame("a", "b") + "\n";
  WriteFile("a.ggf", games);
  WriteFile("GGS.JOU", "older player file");
  WriteFile("GGS_2002.wtb", "older database");
  // A file size limit of one 512-byte block stands for the full disk; with the signal ignored
  // the write that crosses it stores only what fits.
  TRunSetup fileSizeLimit;
  fileSizeLimit.InChild = [] {
    const rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const TProgramResult result = RunWthorize({}, fileSizeLimit);
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stdout, ReportStart +
                               "     GGS Database (a.ggf): 10 games\r\n"
                               "Exporting #10 GGS games (8x8 standard) to WTHOR database\r\n"
                               "Input/output failure in WriteGameRecord while writing "
                               "\"GGS_2002.wtb\".\r\nDisk full.\r\n"s);
  // No input is to blame: the line names the database, in the system's words.
  EXPECT_EQ(result.Stderr, "wthorize: cannot write GGS_2002.wtb: No space left on device\n");
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), "older database");
  EXPECT_EQ(ReadFile("GGS.JOU"), "older player file");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GGS.JOU", "GGS_2002.wtb", "a.ggf"}));
}

TEST_F(ConverterTest, TheNormalisationErrorLineStandsBeforeItsFileLine) {
  // A complete game from a start of its own whose first move, a1, no symmetry brings to f5.
  const std::string game =
      "(;GM[Othello]PB[a]PW[b]TY[8]BO[8 -O*----- -------- -------- -------- -------- -------- "
      "-------- -------- *]]B[a1];)";
  WriteFile("odd.ggf", game);
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stdout, ReportStart +
                               "     GGS Database (odd.ggf): 1 games\r\n"
                               "Exporting #1 GGS games (8x8 standard) to WTHOR database\r\n"
                               "ERROR: I could not konvert moves to E5!\r\n"
                               "     Exported GGS Database (odd.ggf): 1 games\r\n"
                               "1 of games have been exported\r\n"s);
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb").substr(16, 10)), "00 00 01 00 02 00 03 03 0B 00");
}

// Every input is read once; the export section comes from what the read found, the E5 lines
// among the file lines where the games stand, a failure to write the database where two passes
// would meet it.
TEST_F(ConverterTest, TheExportSectionFromTheRead) {
  const std::string odd =
      "(;GM[Othello]PB[c]PW[d]TY[8]BO[8 -O*----- -------- -------- -------- -------- -------- "
      "-------- -------- *]]B[a1];)\n";
  std::string six;
  for (int i = 0; i < 6; ++i) six += StandardGame("a", "b") + "\n";
  WriteFile("a.ggf", StandardGame("a", "b") + "\n" + StandardGame("e", "f") + "\n");
  WriteFile("odd.ggf", odd + six + odd);
  WriteFile("c.ggf", StandardGame("f", "c") + "\n");
  const std::string analysis = ReportStart +
                               "     GGS Database (a.ggf): 2 games\r\n"
                               "     GGS Database (odd.ggf): 8 games\r\n"
                               "     GGS Database (c.ggf): 1 games\r\n"
                               "Exporting #11 GGS games (8x8 standard) to WTHOR database\r\n"
                               "     Exported GGS Database (a.ggf): 2 games\r\n"
                               "ERROR: I could not konvert moves to E5!\r\n"
                               "ERROR: I could not konvert moves to E5!\r\n"s;
  const std::vector<std::string> files = {"a.ggf", "odd.ggf", "c.ggf"};
  TProgramResult result = RunWthorize(files);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stdout, analysis +
                               "     Exported GGS Database (odd.ggf): 8 games\r\n"
                               "     Exported GGS Database (c.ggf): 1 games\r\n"
                               "11 of games have been exported\r\n");
  const std::string database = ReadFile("GGS_2002.wtb");
  ASSERT_EQ(database.size(), 16u + 11 * 68u);
  EXPECT_EQ(Hex(database.substr(4, 4)), "0B 00 00 00");
  // c and d are met in odd.ggf, after e and f.
  EXPECT_EQ(Hex(database.substr(16 + 2 * 68 + 2, 4)), "05 00 06 00");
  EXPECT_EQ(Hex(database.substr(16 + 10 * 68 + 2, 4)), "04 00 05 00");
  // 512 bytes hold the header and 7 records: the records of odd.ggf do not fit, and the failure
  // follows the E5 lines of its games.
  const std::string players = ReadFile("GGS.JOU");
  TRunSetup fileSizeLimit;
  fileSizeLimit.InChild = [] {
    const rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  result = RunWthorize(files, fileSizeLimit);
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Stdout, analysis + "Input/output failure in WriteGameRecord while writing "
                                      "\"GGS_2002.wtb\".\r\nDisk full.\r\n");
  EXPECT_EQ(ReadFile("GGS_2002.wtb"), database);
  EXPECT_EQ(ReadFile("GGS.JOU"), players);
}

}  // namespace
