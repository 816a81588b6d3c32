// The WTHOR player file "GGS.JOU": a 16-byte header with the name count, then one 20-byte
// record per player in table order, each name cut to 19 bytes and ended by a zero byte.
#pragma once

#include <string_view>

#include "io/files.h"
#include "wthor/player_table.h"

namespace wthorize {

inline constexpr const char* PlayerFileName = "GGS.JOU";

// Creates or truncates `fileName` and writes the table into it (at most NumberLimit names),
// one write for the header and one per name; closes it. Throws RunFailure on any failure.
void WritePlayerFile(const PlayerTable& players, std::string_view fileName);

// The same into a file that is already open (the in-memory form for tests and fuzzing).
void WritePlayerRecords(TOutputFile& file, const PlayerTable& players);

}  // namespace wthorize
