// The player table: every name met gets its index as player number; "???" is number 0.
//
// Names compare ignoring the case of the ASCII letters A-Z (the C locale's rule; other bytes
// compare as they are). FindPlayer answers from a hash index of the case-folded names, exactly
// as a scan from index 0 upwards would: the lowest index wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wthorize {

// Player numbers are 16 bits wide; 65535 names (numbers 0..65534) fit.
inline constexpr int32_t PlayerNumberLimit = 65535;

// The bytes of a name that a player file keeps: its record ends with a zero byte.
inline constexpr size_t StoredNameBytes = 19;

struct PlayerTable {
  std::vector<std::string> Names;
  std::vector<int32_t> Slots;  // open-addressing index: entry index, or -1 for a free slot
  int32_t NumberLimit = PlayerNumberLimit;  // lowered by tests to reach the limit cheaply
  // Names loaded from a player file with exactly StoredNameBytes bytes, which may stand for
  // longer names cut there, by their upper-cased bytes: their indices, and how many of them a
  // longer name has claimed.
  struct TCutName {
    std::vector<int32_t> Indices;
    size_t Claimed = 0;
  };
  std::unordered_map<std::string, TCutName> CutNames;
  std::unordered_map<std::string, int32_t> LongNames;  // upper-cased longer name -> its claim
};

// The table every run starts from without a player file: "???" alone, as number 0.
PlayerTable StartingPlayerTable(int32_t numberLimit = PlayerNumberLimit);

// The table a run starts from with a player file: its names in file order (AddLoadedPlayer), so
// that each keeps its number; the file's player 0 is "???".
PlayerTable PlayerTableOf(const std::vector<std::string>& names,
                          int32_t numberLimit = PlayerNumberLimit);

// The lowest index whose name equals `name` ignoring case. When there is none and `name` is
// longer than StoredNameBytes, or when `name` has exactly StoredNameBytes bytes, a loaded name
// that equals its first StoredNameBytes bytes ignoring case (AddLoadedPlayer): the one this
// name claimed, else the first one that no other name claimed, else the lowest. Else -1.
int32_t FindPlayer(const PlayerTable& table, std::string_view name);

// AddPlayer for a name read from a player file: one of exactly StoredNameBytes bytes may be a
// longer name that the file cut, and then stands for the names that begin with it as well.
// Distinct names of one beginning, the one of exactly that beginning among them, claim such
// loaded names in the order they are met, so that a player file written by a run gives the
// same numbers when it starts the next run over the same games.
void AddLoadedPlayer(PlayerTable& table, std::string_view name);

// Appends `name` as the new last entry without looking for it first.
void AddPlayer(PlayerTable& table, std::string_view name);

// FindPlayer, then AddPlayer when absent; returns the name's index.
int32_t RegisterPlayer(PlayerTable& table, std::string_view name);

int32_t PlayerCount(const PlayerTable& table);

// 0 <= index < PlayerCount.
const std::string& PlayerName(const PlayerTable& table, int32_t index);

// The number a game record carries for entry `index` (0 <= index < PlayerCount): the index
// itself while it is below the limit, else 0 ("???").
uint16_t PlayerNumber(const PlayerTable& table, int32_t index);

// How many names have no 16-bit number and are left out of the player file.
int32_t PlayersBeyondLimit(const PlayerTable& table);

}  // namespace wthorize
