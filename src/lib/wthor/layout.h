// The WTHOR file layout: the 16-byte header of both files, the 68-byte game record and the
// 20-byte name record. Multi-byte fields are unsigned little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wthorize {

inline constexpr size_t HeaderSize = 16;
inline constexpr size_t GameRecordSize = 68;
inline constexpr size_t NameRecordSize = 20;
inline constexpr size_t TournamentNameRecordSize = 26;

// Offsets within the game record.
inline constexpr size_t RecordTournament = 0;
inline constexpr size_t RecordBlackPlayer = 2;
inline constexpr size_t RecordWhitePlayer = 4;
inline constexpr size_t RecordBlackScore = 6;
inline constexpr size_t RecordTheoreticalScore = 7;
inline constexpr size_t RecordMoves = 8;
inline constexpr size_t RecordMoveBytes = GameRecordSize - RecordMoves;
static_assert(RecordMoveBytes == 60);

// Offset of the game count within the header.
inline constexpr size_t HeaderGameCount = 4;

struct TWthorHeader {
  uint8_t Century = 0;  // of the creation date
  uint8_t Year = 0;     // within its century
  uint8_t Month = 0;
  uint8_t Day = 0;
  uint32_t GameCount = 0;    // records of a game database
  uint16_t RecordCount = 0;  // records of a player or tournament file
  uint16_t GamesYear = 0;
  uint8_t BoardSize = 0;
  uint8_t GameKind = 0;
  uint8_t Depth = 0;  // of the theoretical scores
  uint8_t Reserved = 0;
};

using THeaderBytes = std::array<uint8_t, HeaderSize>;

constexpr void PutU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void PutU32(uint8_t* at, uint32_t value) {
  PutU16(at, value);
  PutU16(at + 2, value >> 16);
}

constexpr uint32_t GetU16(const uint8_t* at) { return at[0] | static_cast<uint32_t>(at[1]) << 8; }

constexpr uint32_t GetU32(const uint8_t* at) { return GetU16(at) | GetU16(at + 2) << 16; }

constexpr THeaderBytes EncodeHeader(const TWthorHeader& header) {
  THeaderBytes bytes{};
  bytes[0] = header.Century;
  bytes[1] = header.Year;
  bytes[2] = header.Month;
  bytes[3] = header.Day;
  PutU32(&bytes[4], header.GameCount);
  PutU16(&bytes[8], header.RecordCount);
  PutU16(&bytes[10], header.GamesYear);
  bytes[12] = header.BoardSize;
  bytes[13] = header.GameKind;
  bytes[14] = header.Depth;
  bytes[15] = header.Reserved;
  return bytes;
}

constexpr TWthorHeader DecodeHeader(const uint8_t* bytes) {
  TWthorHeader header;
  header.Century = bytes[0];
  header.Year = bytes[1];
  header.Month = bytes[2];
  header.Day = bytes[3];
  header.GameCount = GetU32(&bytes[4]);
  header.RecordCount = static_cast<uint16_t>(GetU16(&bytes[8]));
  header.GamesYear = static_cast<uint16_t>(GetU16(&bytes[10]));
  header.BoardSize = bytes[12];
  header.GameKind = bytes[13];
  header.Depth = bytes[14];
  header.Reserved = bytes[15];
  return header;
}

// The year of the games in the header of "GGS_2002.wtb".
inline constexpr uint16_t DefaultGamesYear = 2002;

// The game database "GGS_2002.wtb": created 2002-01-01, games of 2002 (or of `gamesYear`), 8x8,
// depth 1.
constexpr TWthorHeader GameDatabaseHeader(uint32_t gameCount,
                                          uint16_t gamesYear = DefaultGamesYear) {
  return {20, 2, 1, 1, gameCount, 0, gamesYear, 8, 0, 1, 0};
}

// The player file "GGS.JOU": created 2002-12-20, everything else 0 but the name count. The
// tournament file "GGS.TRN" has the same header with its count of names.
constexpr TWthorHeader PlayerFileHeader(uint16_t playerCount) {
  return {20, 2, 12, 20, 0, playerCount, 0, 0, 0, 0, 0};
}

static_assert(EncodeHeader(GameDatabaseHeader(0)) ==
              THeaderBytes{0x14, 0x02, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0xD2, 0x07, 8, 0, 1, 0});
static_assert(EncodeHeader(PlayerFileHeader(1)) ==
              THeaderBytes{0x14, 0x02, 0x0C, 0x14, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
static_assert(DecodeHeader(EncodeHeader(GameDatabaseHeader(123456)).data()).GameCount == 123456);

}  // namespace wthorize
