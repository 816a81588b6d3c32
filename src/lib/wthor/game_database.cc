/*
 * Encodes the header and the game records of a WTHOR database and passes them to a byte sink. The
 * header is written at once, while records are appended and go out on a flush. RewriteGameCount
 * can then correct the header's count when the number of games is known.
 */
#include "wthor/game_database.h"

#include <algorithm>
#include <string>

namespace wthorize {

namespace {
constexpr std::string_view HeaderWhere = "WriteGameFileHeader";
constexpr std::string_view CountWhere = "RewriteGameCount";
constexpr std::string_view RecordWhere = "WriteGameRecord";
}  // namespace

std::string GameDatabaseNameOf(uint16_t year) {
  // The remainder has at most four digits, so the padding length cannot wrap below zero: 7 gives
  // "0007" and 12002 gives "2002".
  std::string digits = std::to_string(year % 10000);
  return "GGS_" + std::string(4 - digits.size(), '0') + digits + ".wtb";
}

void WriteGameFileHeader(TByteSink& database, int32_t count, uint16_t gamesYear, uint8_t depth) {
  TWthorHeader header = GameDatabaseHeader(static_cast<uint32_t>(count), gamesYear);
  header.Depth = depth;
  const THeaderBytes bytes = EncodeHeader(header);
  database.Write(bytes.data(), bytes.size(), HeaderWhere);
}

void FlushGameRecords(TByteSink& database) { database.Flush(RecordWhere); }

void RewriteGameCount(TByteSink& database, int32_t count) {
  // The records go first, so a flush that throws leaves the old count in the header.
  FlushGameRecords(database);
  uint8_t bytes[4];
  PutU32(bytes, static_cast<uint32_t>(count));
  // Only bytes 4 to 7 change, low byte first: a count of 300 becomes 2C 01 00 00.
  database.WriteAt(HeaderGameCount, bytes, sizeof bytes, CountWhere);
}

TWthorGameRecord EncodeGameRecord(const TGameInfo& game, uint16_t blackNumber,
                                  uint16_t whiteNumber) {
  // Zeroed first, so the tournament number stays 0 and a game of 55 moves ends in five zero bytes.
  TWthorGameRecord record{};
  PutU16(&record[RecordBlackPlayer], blackNumber);
  PutU16(&record[RecordWhitePlayer], whiteNumber);
  record[RecordBlackScore] = game.BlackDiscs;
  record[RecordTheoreticalScore] = game.BlackDiscs;
  // At most 60 moves are copied, as more would run past the record's end.
  const size_t moves = std::min<size_t>(game.MoveCount, RecordMoveBytes);
  std::copy_n(game.Moves.begin(), moves, record.begin() + RecordMoves);
  return record;
}

void WriteGameRecord(TByteSink& database, const TGameInfo& game, uint16_t blackNumber,
                     uint16_t whiteNumber) {
  AppendGameRecord(database, EncodeGameRecord(game, blackNumber, whiteNumber));
}

void AppendGameRecord(TByteSink& database, const TWthorGameRecord& record) {
  database.Append(record.data(), record.size(), RecordWhere);
}

}  // namespace wthorize
