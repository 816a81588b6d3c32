// The WTHOR tournament file "GGS.TRN" (--tournament): the header of a player file with a count
// of one, then one 26-byte record, tournament 0, the tournament that every game record of the
// database names. Readers that open the three files of a WTHOR set need it beside the two.
#pragma once

#include <string_view>

#include "io/byte_sink.h"
#include "io/files.h"

namespace wthorize {

inline constexpr const char* TournamentFileName = "GGS.TRN";

// The place that tournament file failures are reported under.
inline constexpr std::string_view TournamentFileWhere = "WriteTournamentFile";

// The header and the record of `name` (at most 25 bytes are kept, so that the zero byte after
// them stays) into a sink (the file, or memory), written out before it returns.
void WriteTournamentRecords(TByteSink& file, std::string_view name);

// The same into a replacement of `fileName`, written but not committed (CommitReplacements,
// io/replacement_set.h).
TOutputFile WriteTournamentFile(std::string_view name, std::string_view fileName);

}  // namespace wthorize
