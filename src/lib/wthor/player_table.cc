#include "wthor/player_table.h"

#include <algorithm>

#include "io/ascii.h"

namespace wthorize {

namespace {

uint64_t FoldedHash(std::string_view name) {
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the folded bytes
  for (char c : name) {
    hash ^= static_cast<uint8_t>(ToUpperAscii(c));
    hash *= 0x100000001b3ull;
  }
  return hash ^ (hash >> 29);
}

// The slot holding `name`'s entry, or the free slot where it would go.
size_t Probe(const PlayerTable& table, std::string_view name) {
  const size_t mask = table.Slots.size() - 1;
  size_t slot = FoldedHash(name) & mask;
  while (table.Slots[slot] >= 0 &&
         !EqualIgnoringAsciiCase(table.Names[static_cast<size_t>(table.Slots[slot])], name))
    slot = (slot + 1) & mask;
  return slot;
}

void Grow(PlayerTable& table) {
  table.Slots.assign(std::max<size_t>(64, table.Slots.size() * 2), -1);
  // Re-inserting in index order keeps the lowest index of each folded name.
  for (size_t i = 0; i < table.Names.size(); ++i) {
    size_t slot = Probe(table, table.Names[i]);
    if (table.Slots[slot] < 0) table.Slots[slot] = static_cast<int32_t>(i);
  }
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = ToUpperAscii(c);
  return folded;
}

}  // namespace

// A longer name's match among the loaded cut names: its claim, or the loaded name it would
// claim (`claim` set), or the lowest when all are claimed; -1 when none begins it.
int32_t CutMatch(const PlayerTable& table, const std::string& folded, bool& claim) {
  claim = false;
  if (const auto claimed = table.LongNames.find(folded); claimed != table.LongNames.end())
    return claimed->second;
  const auto cut = table.CutNames.find(folded.substr(0, StoredNameBytes));
  if (cut == table.CutNames.end()) return -1;
  const PlayerTable::TCutName& names = cut->second;
  claim = names.Claimed < names.Indices.size();
  return claim ? names.Indices[names.Claimed] : names.Indices.front();
}

// Whether `name` is matched among the loaded cut names rather than whole: a longer name with
// no whole match, and a name of exactly StoredNameBytes bytes too, since it is one of the names
// that such a loaded name may stand for and takes its turn among them.
bool MatchedAmongCutNames(const PlayerTable& table, std::string_view name, int32_t whole) {
  if (table.CutNames.empty() || name.size() < StoredNameBytes) return false;
  return name.size() == StoredNameBytes || whole < 0;
}

int32_t FindPlayer(const PlayerTable& table, std::string_view name) {
  if (table.Slots.empty()) return -1;
  const int32_t whole = table.Slots[Probe(table, name)];
  if (!MatchedAmongCutNames(table, name, whole)) return whole;
  bool claim;
  const int32_t cut = CutMatch(table, FoldedName(name), claim);
  return cut >= 0 ? cut : whole;
}

void AddLoadedPlayer(PlayerTable& table, std::string_view name) {
  AddPlayer(table, name);
  if (name.size() == StoredNameBytes)
    table.CutNames[FoldedName(name)].Indices.push_back(PlayerCount(table) - 1);
}

PlayerTable StartingPlayerTable(int32_t numberLimit) {
  PlayerTable table;
  table.NumberLimit = numberLimit;
  AddPlayer(table, "???");
  return table;
}

PlayerTable PlayerTableOf(const std::vector<std::string>& names, int32_t numberLimit) {
  PlayerTable table;
  table.NumberLimit = numberLimit;
  for (const std::string& name : names) AddLoadedPlayer(table, name);
  return table;
}

void AddPlayer(PlayerTable& table, std::string_view name) {
  table.Names.emplace_back(name);
  if (table.Names.size() * 2 > table.Slots.size()) {
    Grow(table);
    return;
  }
  size_t slot = Probe(table, name);
  // A duplicate keeps the earlier entry in the index, as the scan would find that one first.
  if (table.Slots[slot] < 0) table.Slots[slot] = static_cast<int32_t>(table.Names.size() - 1);
}

int32_t RegisterPlayer(PlayerTable& table, std::string_view name) {
  const int32_t whole = table.Slots.empty() ? -1 : table.Slots[Probe(table, name)];
  if (whole >= 0 && name.size() != StoredNameBytes) [[likely]]
    return whole;
  if (MatchedAmongCutNames(table, name, whole)) [[unlikely]] {
    const std::string folded = FoldedName(name);
    bool claim;
    const int32_t cut = CutMatch(table, folded, claim);
    if (cut >= 0) {
      if (claim) {
        table.LongNames.emplace(folded, cut);
        ++table.CutNames[folded.substr(0, StoredNameBytes)].Claimed;
      }
      return cut;
    }
  }
  if (whole >= 0) return whole;
  AddPlayer(table, name);
  return PlayerCount(table) - 1;
}

int32_t PlayerCount(const PlayerTable& table) { return static_cast<int32_t>(table.Names.size()); }

const std::string& PlayerName(const PlayerTable& table, int32_t index) {
  return table.Names[static_cast<size_t>(index)];
}

uint16_t PlayerNumber(const PlayerTable& table, int32_t index) {
  return index < table.NumberLimit ? static_cast<uint16_t>(index) : 0;
}

int32_t PlayersBeyondLimit(const PlayerTable& table) {
  return std::max(0, PlayerCount(table) - table.NumberLimit);
}

}  // namespace wthorize
