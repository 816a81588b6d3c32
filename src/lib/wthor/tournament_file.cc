/*
 * Builds the header and the one record in memory and appends both to a sink; the file variant runs
 * the same function on a replacement file.
 */
#include "wthor/tournament_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "wthor/layout.h"

namespace wthorize {

void WriteTournamentRecords(TByteSink& file, std::string_view name) {
  const THeaderBytes header = EncodeHeader(PlayerFileHeader(1));
  file.Append(header.data(), header.size(), TournamentFileWhere);
  std::array<char, TournamentNameRecordSize> record{};
  // The record starts zero-filled, so a 30-byte name leaves its 26th byte zero.
  std::memcpy(record.data(), name.data(), std::min(name.size(), TournamentNameRecordSize - 1));
  file.Append(record.data(), record.size(), TournamentFileWhere);
  file.Flush(TournamentFileWhere);
}

TOutputFile WriteTournamentFile(std::string_view name, std::string_view fileName) {
  TOutputFile file = CreateReplacement(fileName, TournamentFileWhere);
  WriteTournamentRecords(file, name);
  return file;
}

}  // namespace wthorize
