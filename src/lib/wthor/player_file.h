// The WTHOR player file "GGS.JOU": a 16-byte header with the name count, then one 20-byte
// record per player in table order, each name cut to 19 bytes and ended by a zero byte.
#pragma once

#include <string_view>

#include "io/byte_sink.h"
#include "io/files.h"
#include "wthor/player_table.h"

namespace wthorize {

inline constexpr const char* PlayerFileName = "GGS.JOU";

// Writes the table (at most its NumberLimit() names) into a replacement of `fileName` and returns it
// written but not committed: the run renames it into place once the whole run succeeded
// (CommitReplacements, io/replacement_set.h). Throws RunFailure on any failure.
TOutputFile WritePlayerFile(const PlayerTable& players, std::string_view fileName);

// The header and the name records into a sink (the file, or memory), written out before it
// returns.
void WritePlayerRecords(TByteSink& file, const PlayerTable& players);

// The place that player file failures are reported under.
inline constexpr std::string_view PlayerFileWhere = "WritePlayerFile";

}  // namespace wthorize
