/*
 * Writes the player names as a header followed by records of one fixed size. WritePlayerFile only
 * opens and closes the file around WritePlayerRecords, which does the writing.
 */
#include "wthor/player_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "wthor/layout.h"

namespace wthorize {

namespace {
constexpr std::string_view Where = "WritePlayerFile";
}

void WritePlayerRecords(TOutputFile& file, const PlayerTable& players) {
  // The same limited count goes into the header and drives the loop, so the header matches the
  // number of records.
  const int32_t count = std::min(PlayerCount(players), players.NumberLimit);
  const THeaderBytes header = EncodeHeader(PlayerFileHeader(static_cast<uint16_t>(count)));
  WriteBlock(file, header.data(), header.size(), Where);
  for (int32_t k = 0; k < count; ++k) {
    // Readers of the format need the zero byte, so a name keeps at most 19 of its bytes.
    std::array<char, NameRecordSize> record{};
    const std::string& name = PlayerName(players, k);
    // The record starts zeroed, so a short name is padded with zero bytes.
    std::memcpy(record.data(), name.data(), std::min(name.size(), NameRecordSize - 1));
    WriteBlock(file, record.data(), record.size(), Where);
  }
}

void WritePlayerFile(const PlayerTable& players, std::string_view fileName) {
  TOutputFile file = CreateOutputFile(fileName, Where);
  WritePlayerRecords(file, players);
  CloseOutputFile(file, Where);
}

}  // namespace wthorize
