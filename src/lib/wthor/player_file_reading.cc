#include "wthor/player_file_reading.h"

#include "wthor/layout.h"

namespace wthorize {

bool ReadPlayerFileNames(std::string_view bytes, std::vector<std::string>& names,
                         std::string& problem) {
  names.clear();
  if (bytes.size() < HeaderSize) {
    problem = "it has " + std::to_string(bytes.size()) + " bytes, too few for a WTHOR header";
    return false;
  }
  const TWthorHeader header = DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  if (header.GameCount != 0 || header.BoardSize != 0) {
    problem = "its header is that of a game database, not of a player file";
    return false;
  }
  const uint64_t expected = HeaderSize + uint64_t{NameRecordSize} * header.RecordCount;
  if (bytes.size() != expected) {
    problem = "it has " + std::to_string(bytes.size()) + " bytes, but its header counts " +
              std::to_string(header.RecordCount) + " names (16 + 20 * " +
              std::to_string(header.RecordCount) + " = " + std::to_string(expected) + " bytes)";
    return false;
  }
  names.reserve(header.RecordCount);
  for (size_t k = 0; k < header.RecordCount; ++k) {
    const std::string_view record = bytes.substr(HeaderSize + NameRecordSize * k, NameRecordSize);
    names.emplace_back(record.substr(0, record.find('\0')));
  }
  if (names.empty()) {
    problem = "it holds no names, not even \"???\" as player 0";
    return false;
  }
  if (names.front() != "???") {
    problem = "its player 0 is not \"???\"";
    names.clear();
    return false;
  }
  return true;
}

}  // namespace wthorize
