#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace std::string_literals;

#include "game/player_key.h"
#include "io/ascii.h"
#include "io/failure.h"
#include "io/files.h"
#include "io/memory_sink.h"
#include "run_fixture.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"
#include "wthor/player_file_reading.h"
#include "wthor/player_table.h"
#include "wthor/tournament_file.h"

namespace {

using namespace wthorize;

std::string PlayerFileBytes(const PlayerTable& table) {
  TMemorySink file;
  WritePlayerRecords(file, table);
  return file.Bytes();
}

TEST(PlayerTable, NamesCompareIgnoringCaseAndKeepTheFirstForm) {
  PlayerTable table;
  EXPECT_EQ(table.Register("Alice"), 1);
  EXPECT_EQ(table.Register("bob"), 2);
  EXPECT_EQ(table.Register("ALICE"), 1);
  EXPECT_EQ(table.Register("alice"), 1);
  EXPECT_EQ(table.Register("???"), 0);
  EXPECT_EQ(table.Register(""), 3);
  EXPECT_EQ(table.Register(""), 3);
  EXPECT_EQ(table.Count(), 4);
  EXPECT_EQ(table.Name(1), "Alice");
  EXPECT_EQ(table.Find("BOB"), 2);
  EXPECT_EQ(table.Find("carol"), -1);
  // Only the ASCII letters fold: other bytes compare as they are.
  EXPECT_EQ(table.Find("Alic\xC9"), -1);
  EXPECT_EQ(table.Register("\xE9t\xE9"), 4);
  EXPECT_EQ(table.Find("\xC9T\xC9"), -1);
  EXPECT_EQ(table.Find("\xE9T\xE9"), 4);
}

TEST(PlayerTable, StartsWithTheUnknownPlayerOrAPlayerFileThatHasIt) {
  const PlayerTable seeded;
  EXPECT_EQ(seeded.Count(), 1);
  EXPECT_EQ(seeded.Name(0), "???");
  EXPECT_EQ(seeded.NumberLimit(), PlayerNumberLimit);
  const PlayerTable loaded = PlayerTable::Loaded({"???", "b", "B"}, 2);
  EXPECT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Find("b"), 1);  // a repeated loaded name: the lowest number answers
  EXPECT_EQ(loaded.NumberLimit(), 2);
  EXPECT_EQ(loaded.BeyondLimit(), 1);
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{}, {"Alice", "???"}, {"??? "}})
    EXPECT_THROW(PlayerTable::Loaded(names), std::invalid_argument) << names.size();
}

// The table against a plain model: a list scanned from index 0, the first form of each name
// kept, a new name appended. Loaded names repeat now and then; names of few distinct letters
// make many folded equals and shared hash slots; the table grows many times.
TEST(PlayerTable, NumbersAgreeWithAScanInIndexOrder) {
  std::mt19937 random(7);
  auto upper = [](char c) {
    // std::toupper is defined on unsigned char values only (and EOF).
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  auto randomName = [&] {
    std::string name;
    const int length = static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) name += "aAbB\xE9"[random() % 5];
    return name + std::to_string(random() % 700);
  };
  std::vector<std::string> names{"???"};
  for (int i = 0; i < 3000; ++i) names.push_back(randomName());
  const int32_t limit = 2500;
  PlayerTable table = PlayerTable::Loaded(names, limit);
  auto scan = [&](const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].size() == name.size() &&
          std::equal(name.begin(), name.end(), names[i].begin(),
                     [&](char a, char b) { return upper(a) == upper(b); }))
        return static_cast<int32_t>(i);
    return -1;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string name = randomName();
    ASSERT_EQ(table.Find(name), scan(name)) << name;
    int32_t expected = scan(name);
    if (expected < 0) {
      expected = static_cast<int32_t>(names.size());
      names.push_back(name);
    }
    ASSERT_EQ(table.Register(name), expected) << name;
    ASSERT_EQ(table.Number(expected), expected < limit ? expected : 0) << name;
  }
  ASSERT_EQ(table.Count(), static_cast<int32_t>(names.size()));
  for (int32_t i = 0; i < table.Count(); ++i)
    ASSERT_EQ(table.Name(i), names[static_cast<size_t>(i)]);
  EXPECT_EQ(table.BeyondLimit(), table.Count() - limit);
}

// Two names whose keys start their probes at one slot of every table up to 4096 slots and share
// the 16 bits of the hash that a slot holds: found by the birthday search among names of one
// length (a few ten thousand keys for 28 bits).
std::pair<std::string, std::string> NamesOfOneSlotAndTag(size_t length) {
  std::unordered_map<uint64_t, std::string> seen;
  for (uint64_t n = 0;; ++n) {
    std::string name = std::to_string(n);
    name = std::string(length - name.size(), 'n') + name;
    const uint64_t hash = PlayerKeyOf(name).Hash;
    const auto [at, added] = seen.try_emplace((hash >> 48) << 12 | (hash & 0xFFF), name);
    if (!added) return {at->second, name};
  }
}

// Names that the slots alone cannot tell apart, short ones by their Head and longer ones by
// their bytes, before and after the table grows, beside names that fill the slots after them.
TEST(PlayerTable, NamesOfOneStartSlotAndTagAreToldApart) {
  for (size_t length : {size_t{8}, size_t{9}, size_t{30}}) {
    const auto [a, b] = NamesOfOneSlotAndTag(length);
    ASSERT_EQ(a.size(), b.size());
    PlayerTable table;
    EXPECT_EQ(table.Register(a), 1) << length;
    EXPECT_EQ(table.Find(b), -1) << length;
    EXPECT_EQ(table.Register(b), 2) << length;
    for (int i = 0; i < 2000; ++i) table.Register("filler" + std::to_string(i));
    EXPECT_EQ(table.Find(a), 1) << length;
    EXPECT_EQ(table.Find(b), 2) << length;
    std::string upper = b;
    for (char& c : upper) c = ToUpperAscii(c);
    EXPECT_EQ(table.Register(upper), 2) << length;
    EXPECT_EQ(table.Name(2), b);
    EXPECT_EQ(table.Count(), 2003);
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
    const int32_t count = table.Count();
    const int32_t index = table.Register(name);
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
    ASSERT_EQ(table.Find(sameLetters), index) << n;
    if (changed) {
      ASSERT_NE(table.Find(otherByte), index) << n;
    }
  }
}

TEST(PlayerFile, OnlyTheUnknownPlayer) {
  EXPECT_EQ(Hex(PlayerFileBytes(PlayerTable())),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 "
            "3F 3F 3F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(PlayerFile, EveryNameRecordEndsWithAZeroByte) {
  PlayerTable table;
  const std::string n19(19, 'a'), n20 = std::string(19, 'b') + "X", n25(25, 'c');
  for (const std::string& name : {std::string(), n19, n20, n25, std::string("\xFF\x80z")})
    table.Register(name);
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
  PlayerTable table(3);
  for (const char* name : {"a", "b", "c", "d"}) table.Register(name);
  EXPECT_EQ(table.BeyondLimit(), 2);
  EXPECT_EQ(table.Number(2), 2);
  EXPECT_EQ(table.Number(3), 0);
  const std::string bytes = PlayerFileBytes(table);
  EXPECT_EQ(bytes.size(), 16u + 20u * 3u);
  EXPECT_EQ(Hex(bytes.substr(8, 2)), "03 00");
  EXPECT_EQ(bytes.substr(16 + 40, 2), "b\0"s);
}

TEST(GameDatabase, HeaderBytes) {
  TMemorySink file;
  WriteGameFileHeader(file, 0);
  EXPECT_EQ(Hex(file.Bytes()), "14 02 01 01 00 00 00 00 00 00 D2 07 08 00 01 00");
  file.Clear();
  WriteGameFileHeader(file, 0x01020304);
  EXPECT_EQ(Hex(file.Bytes()), "14 02 01 01 04 03 02 01 00 00 D2 07 08 00 01 00");
  RewriteGameCount(file, 7);
  EXPECT_EQ(Hex(file.Bytes()), "14 02 01 01 07 00 00 00 00 00 D2 07 08 00 01 00");
  file.Clear();
  WriteGameFileHeader(file, 1, 2003);  // the games' year, at offset 10
  EXPECT_EQ(Hex(file.Bytes()), "14 02 01 01 01 00 00 00 00 00 D3 07 08 00 01 00");
  EXPECT_EQ(GameDatabaseNameOf(2003), "GGS_2003.wtb");
  EXPECT_EQ(GameDatabaseNameOf(0), "GGS_0000.wtb");
  EXPECT_EQ(GameDatabaseNameOf(987), "GGS_0987.wtb");
}

TEST(TournamentFile, OneRecordWithTheNameAndItsZeroByte) {
  TMemorySink file;
  WriteTournamentRecords(file, "GGS");
  EXPECT_EQ(Hex(file.Bytes()),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 "
            "47 47 53 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  file.Clear();
  WriteTournamentRecords(file, std::string(30, 'n'));
  std::string kept(25, 'n');
  kept.push_back('\0');
  EXPECT_EQ(file.Bytes().substr(16), kept);
}

// A player file that a run wrote, with its names cut to 19 bytes, gives the same numbers when
// it starts the next run.
TEST(PlayerTable, ALoadedNameOf19BytesStandsForTheLongerNamesItBegins) {
  const std::string cut = "abcdefghijklmnopqrs";  // 19 bytes
  const PlayerTable table = PlayerTable::Loaded({"???", cut, "short"});
  EXPECT_EQ(table.Find(cut + "tuvwxyz"), 1);
  EXPECT_EQ(table.Find("ABCDEFGHIJKLMNOPQRStu"), 1);  // letter case ignored
  EXPECT_EQ(table.Find("abcdefghijklmnopqr"), -1);    // shorter: no
  EXPECT_EQ(table.Find("shortened-by-nothing-at-all"), -1);
  // A whole match comes first, wherever it stands.
  const PlayerTable whole = PlayerTable::Loaded({"???", cut, "short", cut + "XYZ"});
  EXPECT_EQ(whole.Find(cut + "xyz"), 3);
  EXPECT_EQ(whole.Find(cut + "other"), 1);
  // Two loaded names of one beginning: distinct longer names claim them in turn, and once all
  // are claimed a further one is another player, a new name (the run that wrote the file gave
  // it a number of its own, or none beyond the limit).
  PlayerTable two = PlayerTable::Loaded({"???", cut, "x", cut});
  EXPECT_EQ(two.Register(cut + "-one"), 1);
  EXPECT_EQ(two.Register(cut + "-TWO"), 3);
  EXPECT_EQ(two.Register(cut + "-ONE"), 1);
  EXPECT_EQ(two.Register(cut + "-two"), 3);
  EXPECT_EQ(two.Find(cut + "-three"), -1);
  EXPECT_EQ(two.Register(cut + "-three"), 4);
  EXPECT_EQ(two.Register(cut + "-THREE"), 4);
  EXPECT_EQ(two.Find(cut), 1);  // the name of those 19 bytes itself: its lowest whole match
  EXPECT_EQ(two.Count(), 5);
  // The name of exactly those 19 bytes takes its turn among them, in either order, as the run
  // that wrote the file gave it a number of its own.
  for (bool longFirst : {false, true}) {
    PlayerTable both = PlayerTable::Loaded({"???", cut, cut});
    const std::string first = longFirst ? cut + "tu" : cut, second = longFirst ? cut : cut + "tu";
    EXPECT_EQ(both.Register(first), 1) << longFirst;
    EXPECT_EQ(both.Register(second), 2) << longFirst;
    EXPECT_EQ(both.Register(first), 1) << longFirst;
    EXPECT_EQ(both.Find(second), 2) << longFirst;
    EXPECT_EQ(both.Count(), 3);
  }
  // Names added by the run itself never stand for others.
  PlayerTable run;
  EXPECT_EQ(run.Register(cut), 1);
  EXPECT_EQ(run.Find(cut + "t"), -1);
}

TEST(PlayerFileReading, PlayerZeroMustBeTheUnknownPlayer) {
  auto file = [](const std::vector<std::string>& names) {
    std::string bytes = "\x14\x02\x0C\x14"s + std::string(4, '\0');
    bytes += static_cast<char>(names.size());
    bytes += std::string(7, '\0');
    for (const std::string& name : names) bytes += name + std::string(20 - name.size(), '\0');
    return bytes;
  };
  EXPECT_EQ(ReadPlayerFileNames(file({"???", "a"}), "test"),
            (std::vector<std::string>{"???", "a"}));
  std::string database = file({"???"});
  database[4] = 1;  // a count of games
  const struct {
    std::string Bytes;
    const char* Problem;
  } refused[] = {
      {file({}), "it holds no names, not even \"???\" as player 0"},
      {file({"Alice", "???"}), "its player 0 is not \"???\""},
      {file({"???"}).substr(0, 15), "it has 15 bytes, too few for a WTHOR header"},
      {database, "its header is that of a game database, not of a player file"},
      {file({"???", "a"}).substr(0, 50),
       "it has 50 bytes, but its header counts 2 names (16 + 20 * 2 = 56 bytes)"},
  };
  for (const auto& c : refused) {
    try {
      ReadPlayerFileNames(c.Bytes, "test");
      ADD_FAILURE() << c.Problem;
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.Message, c.Problem);
      EXPECT_EQ(failure.Where, "test");
    }
  }
}

TEST(GameDatabase, RecordBytes) {
  TGameInfo game;
  game.BlackName = "alice";
  game.WhiteName = "bob";
  game.BlackDiscs = 40;
  game.MoveCount = 3;
  game.Moves = {TSquare{56}, TSquare{64}, TSquare{33}, TSquare{99},
                TSquare{99}};  // what normalisation leaves after the moves is not written
  TMemorySink file;
  WriteGameRecord(file, game, 1, 2);
  ASSERT_EQ(file.Bytes().size(), 68u);
  EXPECT_EQ(Hex(file.Bytes().substr(0, 11)), "00 00 01 00 02 00 28 28 38 40 21");
  EXPECT_EQ(file.Bytes().substr(11), std::string(57, '\0'));
}

TEST(GameDatabase, AFullGameAndLargeNumbers) {
  TGameInfo game;
  game.MoveCount = 60;
  for (int i = 0; i < 60; ++i) game.Moves[static_cast<size_t>(i)] = TSquare(11 + i);
  TMemorySink file;
  WriteGameRecord(file, game, 0x1234, 0xFFFE);
  EXPECT_EQ(Hex(file.Bytes().substr(0, 6)), "00 00 34 12 FE FF");
  EXPECT_EQ(static_cast<uint8_t>(file.Bytes()[67]), 70);
}

// The file and memory take the same bytes: records that cross both sinks' block sizes, a flush
// between two blocks, the count rewritten at the end.
class ByteSinkTest : public TempDirTest {};

TEST_F(ByteSinkTest, TheFileAndMemoryHoldTheSameDatabase) {
  TOutputFile file = CreateOutputFile(PathOf("GGS_2002.wtb"), "test");
  TMemorySink memory;
  constexpr int32_t Games = 20000;  // 1.3 MiB: past one block of the file, many of memory
  for (TByteSink* sink : std::initializer_list<TByteSink*>{&file, &memory}) {
    WriteGameFileHeader(*sink, 0);
    TGameInfo game;
    game.MoveCount = 60;
    for (int32_t k = 0; k < Games; ++k) {
      game.BlackDiscs = static_cast<uint8_t>(k % 65);
      for (size_t i = 0; i < 60; ++i) game.Moves[i] = TSquare(11 + (k + static_cast<int>(i)) % 78);
      WriteGameRecord(*sink, game, static_cast<uint16_t>(k), static_cast<uint16_t>(k >> 3));
      if (k == Games / 3) FlushGameRecords(*sink);
    }
    RewriteGameCount(*sink, Games);
  }
  CloseOutputFile(file, "test");
  const std::string bytes = ReadFile("GGS_2002.wtb");
  ASSERT_EQ(bytes.size(), HeaderSize + GameRecordSize * size_t{Games});
  EXPECT_EQ(Hex(bytes.substr(4, 4)), "20 4E 00 00");
  EXPECT_TRUE(bytes == memory.Bytes());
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

}  // namespace
