// The WTHOR game database "GGS_2002.wtb": a 16-byte header, then one 68-byte record per game.
//
// Each header and each record is one write to the open file (io/files.h); a failed or short
// write throws RunFailure and leaves every byte written before in the file.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_info.h"
#include "io/files.h"
#include "wthor/layout.h"
#include "wthor/player_table.h"

namespace wthorize {

using TWthorGameRecord = std::array<uint8_t, GameRecordSize>;

inline constexpr const char* GameDatabaseName = "GGS_2002.wtb";

// Writes the header with `count` games: 14 02 01 01, the count, 00 00 D2 07 08 00 01 00.
void WriteGameFileHeader(TOutputFile& database, int32_t count);

// Overwrites the header's game count in place (the file's end stays where it is).
void RewriteGameCount(TOutputFile& database, int32_t count);

// The record of `game`: the two player numbers, black's score twice, the moves.
TWthorGameRecord EncodeGameRecord(const TGameInfo& game, uint16_t blackNumber,
                                  uint16_t whiteNumber);

// Appends the record of `game`, with its names' numbers from `players`. A name that the table
// does not hold yet (the input changed after the analysis pass) is registered first, black
// before white, so that the record names a player the player file will list.
void WriteGameRecord(TOutputFile& database, PlayerTable& players, const TGameInfo& game);

}  // namespace wthorize
