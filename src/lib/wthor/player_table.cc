#include "wthor/player_table.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "io/ascii.h"

namespace wthorize {

namespace {

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = ToUpperAscii(c);
  return folded;
}

constexpr size_t FirstSlots = 64;

uint16_t TagOf(const TPlayerKey& key) { return static_cast<uint16_t>(key.Hash >> 48); }

uint16_t StoredLength(size_t size) { return static_cast<uint16_t>(size < 0xFFFF ? size : 0xFFFF); }

}  // namespace

PlayerTable::PlayerTable(int32_t numberLimit, bool seeded) : Limit(std::max(1, numberLimit)) {
  Slots.resize(FirstSlots);
  if (seeded) Append("???", PlayerKeyOf("???"));
}

PlayerTable::PlayerTable(int32_t numberLimit) : PlayerTable(numberLimit, true) {}

PlayerTable PlayerTable::Loaded(const std::vector<std::string>& names, int32_t numberLimit) {
  if (names.empty() || names.front() != "???")
    throw std::invalid_argument("a player file whose player 0 is not \"???\"");
  PlayerTable table(numberLimit, false);
  for (const std::string& name : names) table.AppendLoaded(name);
  return table;
}

// The slot holding `name`'s entry, or the free slot where it would go. A name of at most
// PlayerKeyHeadBytes bytes is the slot's when its length and Head are the slot's; a longer one
// compares its bytes where the slot says they are.
size_t PlayerTable::Probe(std::string_view name, const TPlayerKey& key) const {
  const size_t mask = Slots.size() - 1;
  const uint16_t tag = TagOf(key), length = StoredLength(name.size());
  const bool inSlot = name.size() <= PlayerKeyHeadBytes;
  for (size_t slot = key.Hash & mask;; slot = (slot + 1) & mask) {
    const TSlot& entry = Slots[slot];
    if (entry.Index < 0) return slot;
    if (entry.Tag != tag || entry.Length != length) continue;
    if (inSlot ? entry.Head == key.Head : LongNameIs(entry, name)) return slot;
  }
}

// Whether the longer name of `entry` (its Head the name's place in Bytes) is `name`.
bool PlayerTable::LongNameIs(const TSlot& entry, std::string_view name) const {
  if (Bytes.size() - entry.Head < name.size()) return false;
  const std::string_view held(Bytes.data() + entry.Head, name.size());
  return (entry.Length < 0xFFFF || Name(entry.Index).size() == name.size()) &&
         EqualIgnoringAsciiCase(held, name);
}

PlayerTable::TSlot PlayerTable::SlotOf(int32_t index, const TPlayerKey& key) const {
  const std::string_view name = Name(index);
  const uint64_t head =
      name.size() <= PlayerKeyHeadBytes ? key.Head : uint64_t(name.data() - Bytes.data());
  return {head, index, TagOf(key), StoredLength(name.size())};
}

void PlayerTable::Grow() {
  Slots.assign(Slots.size() * 2, TSlot());
  // Re-inserting in index order keeps the lowest index of each folded name.
  for (int32_t i = 0; i < Count(); ++i) {
    const std::string_view name = Name(i);
    const TPlayerKey key = PlayerKeyOf(name);
    TSlot& slot = Slots[Probe(name, key)];
    if (slot.Index < 0) slot = SlotOf(i, key);
  }
}

// Appends `name` as the new last entry without looking for it first.
void PlayerTable::Append(std::string_view name, const TPlayerKey& key) {
  Bytes.append(name);
  Ends.push_back(Bytes.size());
  if (Ends.size() * 4 > Slots.size() * 3) return Grow();
  TSlot& slot = Slots[Probe(name, key)];
  // A duplicate keeps the earlier entry in the index, as the scan would find that one first.
  if (slot.Index < 0) slot = SlotOf(Count() - 1, key);
}

// A name read from a player file: one of exactly StoredNameBytes bytes may be a longer name
// that the file cut.
void PlayerTable::AppendLoaded(std::string_view name) {
  Append(name, PlayerKeyOf(name));
  if (name.size() == StoredNameBytes) CutNames[FoldedName(name)].Indices.push_back(Count() - 1);
}

// A longer name's match among the loaded cut names: its claim, or the loaded name it would
// claim (`claim` set); -1 when none begins it or all that do are claimed. Each of those stands
// for the one name the run that wrote the file cut to it, so a further name of that beginning
// is another player: a new name, as it was in that run (beyond the number limit, number 0).
int32_t PlayerTable::CutMatch(const std::string& folded, bool& claim) const {
  claim = false;
  if (const auto claimed = LongNames.find(folded); claimed != LongNames.end())
    return claimed->second;
  const auto cut = CutNames.find(folded.substr(0, StoredNameBytes));
  if (cut == CutNames.end()) return -1;
  const TCutName& names = cut->second;
  claim = names.Claimed < names.Indices.size();
  return claim ? names.Indices[names.Claimed] : -1;
}

// Whether `name` is matched among the loaded cut names rather than whole: a longer name with
// no whole match, and a name of exactly StoredNameBytes bytes too, since it is one of the names
// that such a loaded name may stand for and takes its turn among them.
bool PlayerTable::MatchedAmongCutNames(std::string_view name, int32_t whole) const {
  if (CutNames.empty() || name.size() < StoredNameBytes) return false;
  return name.size() == StoredNameBytes || whole < 0;
}

int32_t PlayerTable::Find(std::string_view name, const TPlayerKey& key) const {
  assert(key == PlayerKeyOf(name));
  const int32_t whole = Slots[Probe(name, key)].Index;
  if (!MatchedAmongCutNames(name, whole)) return whole;
  bool claim;
  const int32_t cut = CutMatch(FoldedName(name), claim);
  return cut >= 0 ? cut : whole;
}

int32_t PlayerTable::Register(std::string_view name, const TPlayerKey& key) {
  assert(key == PlayerKeyOf(name));
  const int32_t whole = Slots[Probe(name, key)].Index;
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
  Append(name, key);
  return Count() - 1;
}

}  // namespace wthorize
