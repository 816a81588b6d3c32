// The player table: every name met gets its index as player number; "???" is number 0.
//
// Names compare ignoring the case of the ASCII letters A-Z (the C locale's rule; other bytes
// compare as they are). Find answers from a hash index of the case-folded names, exactly as a
// scan from index 0 upwards would: the lowest index wins.
//
// The index is open addressing over slots of 16 bytes that hold a name's key (game/player_key.h):
// a name of at most eight bytes is found, or found absent, in the slots alone, mostly one cache
// line; a longer one also compares its bytes. The names' bytes lie one after another in one
// buffer. The key of a name can be computed ahead, on the thread that reads the game; the
// overloads that take it do no more than compare.
//
// What a table guarantees whoever uses it: number 0 is "???"; the numbers are dense, 0 up to
// Count() - 1, in the order the names were first registered (or loaded); a name keeps the
// spelling met first; a name's number never changes; names from number NumberLimit() on have
// no 16-bit number (Number gives 0) and are left out of the player file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/player_key.h"

namespace wthorize {

// Player numbers are 16 bits wide; 65535 names (numbers 0..65534) fit.
inline constexpr int32_t PlayerNumberLimit = 65535;

// The bytes of a name that a player file keeps: its record ends with a zero byte.
inline constexpr size_t StoredNameBytes = 19;

class PlayerTable {
 public:
  // The table every run starts from without a player file: "???" alone, as number 0.
  // `numberLimit` (at least 1) is the count of names a player file holds; tests lower it.
  explicit PlayerTable(int32_t numberLimit = PlayerNumberLimit);

  // The table a run starts from with a player file: its names in file order, so that each keeps
  // its number. The file's player 0 must be "???" (ReadPlayerFileNames refuses any other file):
  // std::invalid_argument otherwise. A loaded name of exactly StoredNameBytes bytes may be a
  // longer name that the file cut, and then stands for the names that begin with it as well
  // (see Find). Loaded names may repeat; the lowest number answers for them.
  static PlayerTable Loaded(const std::vector<std::string>& names,
                            int32_t numberLimit = PlayerNumberLimit);

  // The lowest index whose name equals `name` ignoring case. When there is none and `name` is
  // longer than StoredNameBytes, or when `name` has exactly StoredNameBytes bytes, a loaded
  // name that equals its first StoredNameBytes bytes ignoring case: the one this name claimed
  // (Register), else the first one that no other name claimed. Else -1.
  int32_t Find(std::string_view name) const { return Find(name, PlayerKeyOf(name)); }
  // The same, given `key`, which must be PlayerKeyOf(name).
  int32_t Find(std::string_view name, const TPlayerKey& key) const;

  // Find, then `name` appended as the new last entry when absent; returns the name's index.
  // A longer name that Find matches with an unclaimed loaded name claims it: distinct names of
  // one beginning, the one of exactly that beginning among them, claim such loaded names in the
  // order they are met, so that a player file written by a run gives the same numbers when it
  // starts the next run over the same games.
  int32_t Register(std::string_view name) { return Register(name, PlayerKeyOf(name)); }
  // The same, given `key`, which must be PlayerKeyOf(name).
  int32_t Register(std::string_view name, const TPlayerKey& key);

  // Asks the processor for the slot where a probe for `key` starts, ahead of the probe: with
  // tens of thousands of players the slots are rarely in a cache. A hint; it changes nothing.
  void Prefetch(const TPlayerKey& key) const {
    __builtin_prefetch(&Slots[key.Hash & (Slots.size() - 1)]);
  }

  int32_t Count() const { return static_cast<int32_t>(Ends.size()); }

  // 0 <= index < Count(). Valid until the next Register.
  std::string_view Name(int32_t index) const {
    const size_t i = static_cast<size_t>(index);
    const size_t start = i == 0 ? 0 : Ends[i - 1];
    return {Bytes.data() + start, Ends[i] - start};
  }

  // The number a game record carries for entry `index` (0 <= index < Count()): the index itself
  // while it is below the limit, else 0 ("???").
  uint16_t Number(int32_t index) const {
    return index < Limit ? static_cast<uint16_t>(index) : 0;
  }

  // How many names a player file holds: the names from this index on are left out of it.
  int32_t NumberLimit() const { return Limit; }

  // How many names have no 16-bit number and are left out of the player file.
  int32_t BeyondLimit() const { return Count() > Limit ? Count() - Limit : 0; }

 private:
  // Loaded names with exactly StoredNameBytes bytes, which may stand for longer names cut there,
  // by their upper-cased bytes: their indices, and how many of them a longer name has claimed.
  struct TCutName {
    std::vector<int32_t> Indices;
    size_t Claimed = 0;
  };

  // An entry of the index: 16 bits of the Hash of the name it holds, its length (0xFFFF for
  // any longer one), its index, and for a name of at most PlayerKeyHeadBytes bytes its key's
  // Head, for a longer one where its bytes begin in Bytes. Index -1 marks a free slot.
  struct TSlot {
    uint64_t Head = 0;
    int32_t Index = -1;
    uint16_t Tag = 0;
    uint16_t Length = 0;
  };

  PlayerTable(int32_t numberLimit, bool seeded);
  void Append(std::string_view name, const TPlayerKey& key);
  void AppendLoaded(std::string_view name);
  size_t Probe(std::string_view name, const TPlayerKey& key) const;
  bool LongNameIs(const TSlot& entry, std::string_view name) const;
  TSlot SlotOf(int32_t index, const TPlayerKey& key) const;
  void Grow();
  int32_t CutMatch(const std::string& folded, bool& claim) const;
  bool MatchedAmongCutNames(std::string_view name, int32_t whole) const;

  std::string Bytes;          // every name's bytes, in index order
  std::vector<size_t> Ends;   // where in Bytes each name ends
  std::vector<TSlot> Slots;   // a power of two of them, at most 3/4 in use
  int32_t Limit;
  std::unordered_map<std::string, TCutName> CutNames;
  std::unordered_map<std::string, int32_t> LongNames;  // upper-cased longer name -> its claim
};

}  // namespace wthorize
