/*
 * Checks a player file's bytes against their own header, then cuts the records behind it into
 * strings. The size check comes first, so the loop can slice records without bounds tests. A
 * mismatch goes to FailIo with its reason.
 */
#include "wthor/player_file_reading.h"

#include "io/failure.h"
#include "wthor/layout.h"

namespace wthorize {

namespace {

// The header of a player file whose size matches its count of names.
TWthorHeader PlayerFileHeaderOf(std::string_view bytes, std::string_view where) {
  if (bytes.size() < HeaderSize)
    FailIo(where, "it has " + std::to_string(bytes.size()) + " bytes, too few for a WTHOR header");
  const TWthorHeader header = DecodeHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  if (header.GameCount != 0 || header.BoardSize != 0)
    FailIo(where, "its header is that of a game database, not of a player file");
  // Widened before multiplying, so that a huge count cannot wrap round to a size that happens to
  // match. Three names need 16 + 20 * 3 = 76 bytes.
  const uint64_t expected = HeaderSize + uint64_t{NameRecordSize} * header.RecordCount;
  if (bytes.size() != expected)
    FailIo(where, "it has " + std::to_string(bytes.size()) + " bytes, but its header counts " +
                      std::to_string(header.RecordCount) + " names (16 + 20 * " +
                      std::to_string(header.RecordCount) + " = " + std::to_string(expected) +
                      " bytes)");
  return header;
}

}  // namespace

std::vector<std::string> ReadPlayerFileNames(std::string_view bytes, std::string_view where) {
  const TWthorHeader header = PlayerFileHeaderOf(bytes, where);
  // Comes before the loop because front() below needs at least one name.
  if (header.RecordCount == 0) FailIo(where, "it holds no names, not even \"???\" as player 0");
  std::vector<std::string> names;
  names.reserve(header.RecordCount);
  for (size_t k = 0; k < header.RecordCount; ++k) {
    const std::string_view record = bytes.substr(HeaderSize + NameRecordSize * k, NameRecordSize);
    // Without a zero byte find gives npos, and substr then keeps the whole record.
    names.emplace_back(record.substr(0, record.find('\0')));
  }
  if (names.front() != "???") FailIo(where, "its player 0 is not \"???\"");
  return names;
}

}  // namespace wthorize
