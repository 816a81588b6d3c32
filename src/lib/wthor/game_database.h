// The WTHOR game database "GGS_2002.wtb": a 16-byte header, then one 68-byte record per game.
//
// The header is one write; records are gathered in blocks (io/files.h AppendBlock) that the run
// flushes with FlushGameRecords at the points where a failure must surface. A failed or short
// write throws RunFailure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/game_info.h"
#include "io/files.h"
#include "wthor/layout.h"

namespace wthorize {

using TWthorGameRecord = std::array<uint8_t, GameRecordSize>;

inline constexpr const char* GameDatabaseName = "GGS_2002.wtb";

// The name of the database of the games of `year`: "GGS_2003.wtb" (four digits, "GGS_0000.wtb").
std::string GameDatabaseNameOf(uint16_t year);

// Writes the header with `count` games: 14 02 01 01, the count, 00 00, the year of the games
// (D2 07 for 2002), 08 00 01 00.
// `depth`: the depth of the theoretical scores (byte 14).
void WriteGameFileHeader(TOutputFile& database, int32_t count,
                         uint16_t gamesYear = DefaultGamesYear, uint8_t depth = 1);

// Writes the records gathered so far.
void FlushGameRecords(TOutputFile& database);

// Overwrites the header's game count in place (the file's end stays where it is); flushes the
// gathered records first.
void RewriteGameCount(TOutputFile& database, int32_t count);

// The record of `game`: the two player numbers, black's score twice, the moves.
TWthorGameRecord EncodeGameRecord(const TGameInfo& game, uint16_t blackNumber,
                                  uint16_t whiteNumber);

// Gathers the record of `game` naming its players by the numbers given (the run's player table
// gives them).
void WriteGameRecord(TOutputFile& database, const TGameInfo& game, uint16_t blackNumber,
                     uint16_t whiteNumber);

// Gathers a record made before (EncodeGameRecord), for a record that changes before it is
// written.
void AppendGameRecord(TOutputFile& database, const TWthorGameRecord& record);

}  // namespace wthorize
