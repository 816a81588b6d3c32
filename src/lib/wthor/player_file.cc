#include "wthor/player_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "wthor/layout.h"

namespace wthorize {

namespace {
constexpr std::string_view Where = PlayerFileWhere;
}  // namespace

void WritePlayerRecords(TByteSink& file, const PlayerTable& players) {
  const int32_t count = std::min(players.Count(), players.NumberLimit());
  const THeaderBytes header = EncodeHeader(PlayerFileHeader(static_cast<uint16_t>(count)));
  file.Append(header.data(), header.size(), Where);
  for (int32_t k = 0; k < count; ++k) {
    // Readers of the format need the zero byte, so a name keeps at most 19 of its bytes.
    std::array<char, NameRecordSize> record{};
    const std::string_view name = players.Name(k);
    std::memcpy(record.data(), name.data(), std::min(name.size(), NameRecordSize - 1));
    file.Append(record.data(), record.size(), Where);
  }
  file.Flush(Where);
}

TOutputFile WritePlayerFile(const PlayerTable& players, std::string_view fileName) {
  TOutputFile file = CreateReplacement(fileName, Where);
  WritePlayerRecords(file, players);
  return file;
}

}  // namespace wthorize
