#include "wthor/player_table.h"

#include <algorithm>
#include <stdexcept>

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

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = ToUpperAscii(c);
  return folded;
}

}  // namespace

PlayerTable::PlayerTable(int32_t numberLimit, bool seeded) : Limit(std::max(1, numberLimit)) {
  if (seeded) Append("???");
}

PlayerTable::PlayerTable(int32_t numberLimit) : PlayerTable(numberLimit, true) {}

PlayerTable PlayerTable::Loaded(const std::vector<std::string>& names, int32_t numberLimit) {
  if (names.empty() || names.front() != "???")
    throw std::invalid_argument("a player file whose player 0 is not \"???\"");
  PlayerTable table(numberLimit, false);
  for (const std::string& name : names) table.AppendLoaded(name);
  return table;
}

// The slot holding `name`'s entry, or the free slot where it would go.
size_t PlayerTable::Probe(std::string_view name) const {
  const size_t mask = Slots.size() - 1;
  size_t slot = FoldedHash(name) & mask;
  while (Slots[slot] >= 0 && !EqualIgnoringAsciiCase(Names[static_cast<size_t>(Slots[slot])], name))
    slot = (slot + 1) & mask;
  return slot;
}

void PlayerTable::Grow() {
  Slots.assign(std::max<size_t>(64, Slots.size() * 2), -1);
  // Re-inserting in index order keeps the lowest index of each folded name.
  for (size_t i = 0; i < Names.size(); ++i) {
    const size_t slot = Probe(Names[i]);
    if (Slots[slot] < 0) Slots[slot] = static_cast<int32_t>(i);
  }
}

// Appends `name` as the new last entry without looking for it first.
void PlayerTable::Append(std::string_view name) {
  Names.emplace_back(name);
  if (Names.size() * 2 > Slots.size()) return Grow();
  const size_t slot = Probe(name);
  // A duplicate keeps the earlier entry in the index, as the scan would find that one first.
  if (Slots[slot] < 0) Slots[slot] = static_cast<int32_t>(Names.size() - 1);
}

// A name read from a player file: one of exactly StoredNameBytes bytes may be a longer name
// that the file cut.
void PlayerTable::AppendLoaded(std::string_view name) {
  Append(name);
  if (name.size() == StoredNameBytes) CutNames[FoldedName(name)].Indices.push_back(Count() - 1);
}

int32_t PlayerTable::WholeMatch(std::string_view name) const { return Slots[Probe(name)]; }

// A longer name's match among the loaded cut names: its claim, or the loaded name it would
// claim (`claim` set), or the lowest when all are claimed; -1 when none begins it.
int32_t PlayerTable::CutMatch(const std::string& folded, bool& claim) const {
  claim = false;
  if (const auto claimed = LongNames.find(folded); claimed != LongNames.end())
    return claimed->second;
  const auto cut = CutNames.find(folded.substr(0, StoredNameBytes));
  if (cut == CutNames.end()) return -1;
  const TCutName& names = cut->second;
  claim = names.Claimed < names.Indices.size();
  return claim ? names.Indices[names.Claimed] : names.Indices.front();
}

// Whether `name` is matched among the loaded cut names rather than whole: a longer name with
// no whole match, and a name of exactly StoredNameBytes bytes too, since it is one of the names
// that such a loaded name may stand for and takes its turn among them.
bool PlayerTable::MatchedAmongCutNames(std::string_view name, int32_t whole) const {
  if (CutNames.empty() || name.size() < StoredNameBytes) return false;
  return name.size() == StoredNameBytes || whole < 0;
}

int32_t PlayerTable::Find(std::string_view name) const {
  const int32_t whole = WholeMatch(name);
  if (!MatchedAmongCutNames(name, whole)) return whole;
  bool claim;
  const int32_t cut = CutMatch(FoldedName(name), claim);
  return cut >= 0 ? cut : whole;
}

int32_t PlayerTable::Register(std::string_view name) {
  const int32_t whole = WholeMatch(name);
  if (whole >= 0 && name.size() != StoredNameBytes) [[likely]]
    return whole;
  if (MatchedAmongCutNames(name, whole)) [[unlikely]] {
    const std::string folded = FoldedName(name);
    bool claim;
    const int32_t cut = CutMatch(folded, claim);
    if (cut >= 0) {
      if (claim) {
        LongNames.emplace(folded, cut);
        ++CutNames[folded.substr(0, StoredNameBytes)].Claimed;
      }
      return cut;
    }
  }
  if (whole >= 0) return whole;
  Append(name);
  return Count() - 1;
}

}  // namespace wthorize
