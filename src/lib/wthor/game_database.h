// The WTHOR game database "GGS_2002.wtb": a 16-byte header, then one 68-byte record per game.
//
// Written to a byte sink (io/byte_sink.h): the output file, or memory. The header is one write;
// records are gathered in the sink's blocks, which the run flushes with FlushGameRecords at the
// points where a failure must surface. A failed or short write throws RunFailure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/game_info.h"
#include "io/byte_sink.h"
#include "wthor/layout.h"

namespace wthorize {

using TWthorGameRecord = std::array<uint8_t, GameRecordSize>;

inline constexpr const char* GameDatabaseName = "GGS_2002.wtb";

// The name of the database of the games of `year`: "GGS_2003.wtb" (four digits, "GGS_0000.wtb").
std::string GameDatabaseNameOf(uint16_t year);

// Writes the header with `count` games: 14 02 01 01, the count, 00 00, the year of the games
// (D2 07 for 2002), 08 00 01 00.
// `depth`: the depth of the theoretical scores (byte 14).
void WriteGameFileHeader(TByteSink& database, int32_t count, uint16_t gamesYear = DefaultGamesYear,
                         uint8_t depth = 1);

// Writes the records gathered so far.
void FlushGameRecords(TByteSink& database);

// Overwrites the header's game count in place (the file's end stays where it is); flushes the
// gathered records first.
void RewriteGameCount(TByteSink& database, int32_t count);

// The record of `game`: the two player numbers, black's score twice, the moves.
TWthorGameRecord EncodeGameRecord(const TGameInfo& game, uint16_t blackNumber,
                                  uint16_t whiteNumber);

// Gathers the record of `game` naming its players by the numbers given (the run's player table
// gives them).
void WriteGameRecord(TByteSink& database, const TGameInfo& game, uint16_t blackNumber,
                     uint16_t whiteNumber);

// Gathers a record made before (EncodeGameRecord), for a record that changes before it is
// written.
void AppendGameRecord(TByteSink& database, const TWthorGameRecord& record);

}  // namespace wthorize
