#include "wthor/tournament_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "wthor/layout.h"

namespace wthorize {

void WriteTournamentRecords(TOutputFile& file, std::string_view name) {
  const THeaderBytes header = EncodeHeader(PlayerFileHeader(1));
  AppendBlock(file, header.data(), header.size(), TournamentFileWhere);
  std::array<char, TournamentNameRecordSize> record{};
  std::memcpy(record.data(), name.data(), std::min(name.size(), TournamentNameRecordSize - 1));
  AppendBlock(file, record.data(), record.size(), TournamentFileWhere);
  FlushOutputFile(file, TournamentFileWhere);
}

TOutputFile WriteTournamentFile(std::string_view name, std::string_view fileName) {
  TOutputFile file = CreateReplacement(fileName, TournamentFileWhere);
  WriteTournamentRecords(file, name);
  return file;
}

}  // namespace wthorize
