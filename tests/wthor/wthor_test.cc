#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <random>
#include <string>

using namespace std::string_literals;

#include "io/failure.h"
#include "io/files.h"
#include "run_fixture.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"
#include "wthor/player_file_reading.h"
#include "wthor/player_table.h"
#include "wthor/tournament_file.h"

namespace {

using namespace wthorize;

PlayerTable SeededTable() { return StartingPlayerTable(); }

std::string PlayerFileBytes(const PlayerTable& table) {
  std::string bytes;
  TOutputFile file = MemoryOutputFile(&bytes);
  WritePlayerRecords(file, table);
  return bytes;
}

TEST(PlayerTable, NamesCompareIgnoringCaseAndKeepTheFirstForm) {
  PlayerTable table = SeededTable();
  EXPECT_EQ(RegisterPlayer(table, "Alice"), 1);
  EXPECT_EQ(RegisterPlayer(table, "bob"), 2);
  EXPECT_EQ(RegisterPlayer(table, "ALICE"), 1);
  EXPECT_EQ(RegisterPlayer(table, "alice"), 1);
  EXPECT_EQ(RegisterPlayer(table, "???"), 0);
  EXPECT_EQ(RegisterPlayer(table, ""), 3);
  EXPECT_EQ(RegisterPlayer(table, ""), 3);
  EXPECT_EQ(PlayerCount(table), 4);
  EXPECT_EQ(PlayerName(table, 1), "Alice");
  EXPECT_EQ(FindPlayer(table, "BOB"), 2);
  EXPECT_EQ(FindPlayer(table, "carol"), -1);
  // Only the ASCII letters fold: other bytes compare as they are.
  EXPECT_EQ(FindPlayer(table, "Alic\xC9"), -1);
  EXPECT_EQ(RegisterPlayer(table, "\xE9t\xE9"), 4);
  EXPECT_EQ(FindPlayer(table, "\xC9T\xC9"), -1);
  EXPECT_EQ(FindPlayer(table, "\xE9T\xE9"), 4);
}

// The index must answer exactly as a scan from index 0 would, duplicates added by AddPlayer
// included, across many growths of the index.
TEST(PlayerTable, IndexAnswersAsTheScanInIndexOrder) {
  std::mt19937 random(7);
  PlayerTable table;
  std::vector<std::string> names;
  auto scan = [&](const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].size() == name.size() &&
          std::equal(name.begin(), name.end(), names[i].begin(),
                     [](char a, char b) {
                       // std::toupper is defined on unsigned char values only (and EOF).
                       return std::toupper(static_cast<unsigned char>(a)) ==
                              std::toupper(static_cast<unsigned char>(b));
                     }))
        return static_cast<int32_t>(i);
    return -1;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    const int length = static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) name += "aAbB\xE9"[random() % 5];
    name += std::to_string(random() % 500);
    if (random() % 3 == 0) {
      AddPlayer(table, name);  // a duplicate on purpose, now and then
      names.push_back(name);
    }
    ASSERT_EQ(FindPlayer(table, name), scan(name)) << name;
  }
}

// Names of every length and byte: a copy with the case of some letters changed is the same
// player, one with a byte that only looks like a case change ("@" and "`", "[" and "{", bytes of
// 128 and more) is another. Long names fold eight bytes at a time, so every length matters.
TEST(PlayerTable, CaseFoldsLettersOnlyAtEveryByteAndLength) {
  std::mt19937 random(8);
  PlayerTable table;
  for (int n = 0; n < 3000; ++n) {
    std::string name(random() % 31, ' ');
    for (char& c : name) c = static_cast<char>(random() % 256);
    const int32_t count = PlayerCount(table);
    const int32_t index = RegisterPlayer(table, name);
    if (index < count) continue;  // met before, by chance
    std::string sameLetters = name, otherByte = name;
    bool changed = false;
    for (size_t i = 0; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
      if (letter && random() % 2) sameLetters[i] = static_cast<char>(c ^ 0x20);
      if (!letter && !changed && (c & 0x1F) && random() % 4 == 0) {
        otherByte[i] = static_cast<char>(c ^ 0x20);
        changed = true;
      }
    }
    ASSERT_EQ(FindPlayer(table, sameLetters), index) << n;
    if (changed) {
      ASSERT_NE(FindPlayer(table, otherByte), index) << n;
    }
  }
}

TEST(PlayerFile, OnlyTheUnknownPlayer) {
  EXPECT_EQ(Hex(PlayerFileBytes(SeededTable())),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 "
            "3F 3F 3F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(PlayerFile, EveryNameRecordEndsWithAZeroByte) {
  PlayerTable table = SeededTable();
  const std::string n19(19, 'a'), n20 = std::string(19, 'b') + "X", n25(25, 'c');
  for (const std::string& name : {std::string(), n19, n20, n25, std::string("\xFF\x80z")})
    AddPlayer(table, name);
  const std::string bytes = PlayerFileBytes(table);
  ASSERT_EQ(bytes.size(), 16u + 20u * 6u);
  EXPECT_EQ(Hex(bytes.substr(8, 2)), "06 00");
  auto record = [&](int k) { return bytes.substr(16 + 20 * k, 20); };
  EXPECT_EQ(record(1), std::string(20, '\0'));
  EXPECT_EQ(record(2), n19 + '\0');
  EXPECT_EQ(record(3), std::string(19, 'b') + '\0');
  EXPECT_EQ(record(4), std::string(19, 'c') + '\0');
  EXPECT_EQ(record(5), std::string("\xFF\x80z") + std::string(17, '\0'));
}

TEST(PlayerFile, NamesBeyondTheNumberLimitAreLeftOutAndPlayZero) {
  PlayerTable table = SeededTable();
  table.NumberLimit = 3;
  for (const char* name : {"a", "b", "c", "d"}) AddPlayer(table, name);
  EXPECT_EQ(PlayersBeyondLimit(table), 2);
  EXPECT_EQ(PlayerNumber(table, 2), 2);
  EXPECT_EQ(PlayerNumber(table, 3), 0);
  const std::string bytes = PlayerFileBytes(table);
  EXPECT_EQ(bytes.size(), 16u + 20u * 3u);
  EXPECT_EQ(Hex(bytes.substr(8, 2)), "03 00");
  EXPECT_EQ(bytes.substr(16 + 40, 2), "b\0"s);
}

TEST(GameDatabase, HeaderBytes) {
  std::string bytes;
  TOutputFile file = MemoryOutputFile(&bytes);
  WriteGameFileHeader(file, 0);
  EXPECT_EQ(Hex(bytes), "14 02 01 01 00 00 00 00 00 00 D2 07 08 00 01 00");
  bytes.clear();
  WriteGameFileHeader(file, 0x01020304);
  EXPECT_EQ(Hex(bytes), "14 02 01 01 04 03 02 01 00 00 D2 07 08 00 01 00");
  RewriteGameCount(file, 7);
  EXPECT_EQ(Hex(bytes), "14 02 01 01 07 00 00 00 00 00 D2 07 08 00 01 00");
  bytes.clear();
  WriteGameFileHeader(file, 1, 2003);  // the games' year, at offset 10
  EXPECT_EQ(Hex(bytes), "14 02 01 01 01 00 00 00 00 00 D3 07 08 00 01 00");
  EXPECT_EQ(GameDatabaseNameOf(2003), "GGS_2003.wtb");
  EXPECT_EQ(GameDatabaseNameOf(0), "GGS_0000.wtb");
  EXPECT_EQ(GameDatabaseNameOf(987), "GGS_0987.wtb");
}

TEST(TournamentFile, OneRecordWithTheNameAndItsZeroByte) {
  std::string bytes;
  TOutputFile file = MemoryOutputFile(&bytes);
  WriteTournamentRecords(file, "GGS");
  EXPECT_EQ(Hex(bytes),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 "
            "47 47 53 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  bytes.clear();
  WriteTournamentRecords(file, std::string(30, 'n'));
  std::string kept(25, 'n');
  kept.push_back('\0');
  EXPECT_EQ(bytes.substr(16), kept);
}

// A player file that a run wrote, with its names cut to 19 bytes, gives the same numbers when
// it starts the next run.
TEST(PlayerTable, ALoadedNameOf19BytesStandsForTheLongerNamesItBegins) {
  const std::string cut = "abcdefghijklmnopqrs";  // 19 bytes
  PlayerTable table;
  for (const std::string& name : {std::string("???"), cut, std::string("short")})
    AddLoadedPlayer(table, name);
  EXPECT_EQ(FindPlayer(table, cut + "tuvwxyz"), 1);
  EXPECT_EQ(FindPlayer(table, "ABCDEFGHIJKLMNOPQRStu"), 1);  // letter case ignored
  EXPECT_EQ(FindPlayer(table, "abcdefghijklmnopqr"), -1);    // shorter: no
  EXPECT_EQ(FindPlayer(table, "shortened-by-nothing-at-all"), -1);
  // A whole match comes first, wherever it stands.
  AddPlayer(table, cut + "XYZ");
  EXPECT_EQ(FindPlayer(table, cut + "xyz"), 3);
  EXPECT_EQ(FindPlayer(table, cut + "other"), 1);
  // Two loaded names of one beginning: distinct longer names claim them in turn, and once all
  // are claimed the lowest stands for the rest.
  PlayerTable two;
  for (const std::string& name : {std::string("???"), cut, std::string("x"), cut})
    AddLoadedPlayer(two, name);
  EXPECT_EQ(RegisterPlayer(two, cut + "-one"), 1);
  EXPECT_EQ(RegisterPlayer(two, cut + "-TWO"), 3);
  EXPECT_EQ(RegisterPlayer(two, cut + "-ONE"), 1);
  EXPECT_EQ(RegisterPlayer(two, cut + "-two"), 3);
  EXPECT_EQ(RegisterPlayer(two, cut + "-three"), 1);
  EXPECT_EQ(PlayerCount(two), 4);
  // The name of exactly those 19 bytes takes its turn among them, in either order, as the run
  // that wrote the file gave it a number of its own.
  for (bool longFirst : {false, true}) {
    PlayerTable both;
    for (const std::string& name : {std::string("???"), cut, cut}) AddLoadedPlayer(both, name);
    const std::string first = longFirst ? cut + "tu" : cut, second = longFirst ? cut : cut + "tu";
    EXPECT_EQ(RegisterPlayer(both, first), 1) << longFirst;
    EXPECT_EQ(RegisterPlayer(both, second), 2) << longFirst;
    EXPECT_EQ(RegisterPlayer(both, first), 1) << longFirst;
    EXPECT_EQ(FindPlayer(both, second), 2) << longFirst;
    EXPECT_EQ(PlayerCount(both), 3);
  }
  // Names added by the run itself never stand for others.
  PlayerTable run = SeededTable();
  AddPlayer(run, cut);
  EXPECT_EQ(FindPlayer(run, cut + "t"), -1);
}

TEST(PlayerFileReading, PlayerZeroMustBeTheUnknownPlayer) {
  auto file = [](const std::vector<std::string>& names) {
    std::string bytes = "\x14\x02\x0C\x14"s + std::string(4, '\0');
    bytes += static_cast<char>(names.size());
    bytes += std::string(7, '\0');
    for (const std::string& name : names) bytes += name + std::string(20 - name.size(), '\0');
    return bytes;
  };
  std::vector<std::string> names;
  std::string problem;
  EXPECT_TRUE(ReadPlayerFileNames(file({"???", "a"}), names, problem)) << problem;
  EXPECT_EQ(names, (std::vector<std::string>{"???", "a"}));
  EXPECT_FALSE(ReadPlayerFileNames(file({}), names, problem));
  EXPECT_EQ(problem, "it holds no names, not even \"???\" as player 0");
  EXPECT_FALSE(ReadPlayerFileNames(file({"Alice", "???"}), names, problem));
  EXPECT_EQ(problem, "its player 0 is not \"???\"");
  EXPECT_TRUE(names.empty());
}

TEST(GameDatabase, RecordBytes) {
  TGameInfo game;
  game.BlackName = "alice";
  game.WhiteName = "bob";
  game.BlackDiscs = 40;
  game.MoveCount = 3;
  game.Moves = {TSquare{56}, TSquare{64}, TSquare{33}, TSquare{99},
                TSquare{99}};  // what normalisation leaves after the moves is not written
  std::string bytes;
  TOutputFile file = MemoryOutputFile(&bytes);
  WriteGameRecord(file, game, 1, 2);
  ASSERT_EQ(bytes.size(), 68u);
  EXPECT_EQ(Hex(bytes.substr(0, 11)), "00 00 01 00 02 00 28 28 38 40 21");
  EXPECT_EQ(bytes.substr(11), std::string(57, '\0'));
}

TEST(GameDatabase, AFullGameAndLargeNumbers) {
  TGameInfo game;
  game.MoveCount = 60;
  for (int i = 0; i < 60; ++i) game.Moves[static_cast<size_t>(i)] = TSquare(11 + i);
  std::string bytes;
  TOutputFile file = MemoryOutputFile(&bytes);
  WriteGameRecord(file, game, 0x1234, 0xFFFE);
  EXPECT_EQ(Hex(bytes.substr(0, 6)), "00 00 34 12 FE FF");
  EXPECT_EQ(static_cast<uint8_t>(bytes[67]), 70);
}

class FullDiskTest : public TempDirTest {};

// A write that the disk refuses ends the run with the operating system's reason.
TEST_F(FullDiskTest, WritesToAFullDiskFail) {
  ASSERT_EQ(symlink("/dev/full", PathOf("full.wtb").c_str()), 0);
  TOutputFile file = CreateOutputFile(PathOf("full.wtb"), "the conversion run");
  try {
    WriteGameFileHeader(file, 1);
    FAIL() << "the write did not fail";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.Kind, FailureKind::InputOutput);
    EXPECT_EQ(FailureReport(failure),
              "Input/output failure in WriteGameFileHeader while writing \"" + PathOf("full.wtb") +
                  "\".\r\nDisk full.\r\n");
  }
  CloseOutputFile(file, "test");
}

TEST(Failure, OperatingSystemReasons) {
  EXPECT_EQ(OsReason(ENOENT), "File not found");
  EXPECT_EQ(OsReason(EACCES), "Access denied");
  EXPECT_EQ(OsReason(ENOSPC), "Disk full");
  EXPECT_EQ(OsReason(EMFILE), "Too many open files");
  EXPECT_EQ(OsReason(ENAMETOOLONG), "Invalid file name");
  EXPECT_EQ(OsReason(EIO), "Input/output error 5 (Input/output error)");
  // The message gets its full stop unless it has one or is empty.
  EXPECT_EQ(FailureReport(RunFailure(FailureKind::NumberConversion, "x", "done.")),
            "Number conversion failure in x.\r\ndone.\r\n");
  EXPECT_EQ(FailureReport(RunFailure(FailureKind::NumberConversion, "x", "")),
            "Number conversion failure in x.\r\n\r\n");
}

}  // namespace
