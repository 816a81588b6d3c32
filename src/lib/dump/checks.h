// The WTHOR file family as read by wthor-dump: the kind of a file, whether its header can be a
// WTHOR header at all, its records, and the names of player and tournament files. Plain
// functions over the file's bytes; what is wrong goes to the findings, one message per problem.
//
// The family shares the 16-byte header of wthor/layout.h. A game database (.wtb) holds game
// records of the header's board (see dump/moves.h); a player file (.JOU) 20-byte name records;
// a tournament file (.TRN) 26-byte name records. A name record holds a name and a zero byte
// after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/findings.h"
#include "dump/moves.h"
#include "wthor/layout.h"

namespace wthor_dump {

// The WTHOR layout is the converter\'s own.
using namespace wthorize;

inline constexpr size_t TournamentRecordSize = 26;

enum class TFileKind { GameDatabase, PlayerFile, TournamentFile };

// How a kind of file is spoken of: "a game database", its "game" records, the "'--games'"
// option that lists them.
struct TKindWords {
  const char* Name;
  const char* RecordNoun;
  const char* Option;
};

inline constexpr TKindWords KindWords[] = {
    {"a game database", "game", "'--games'"},
    {"a player file", "name", "'--players'"},
    {"a tournament file", "tournament", "'--tournaments'"},
};

constexpr const TKindWords& WordsOf(TFileKind kind) { return KindWords[static_cast<int>(kind)]; }

// "a game database", "a player file", "a tournament file".
constexpr const char* KindName(TFileKind kind) { return WordsOf(kind).Name; }

// By the path's extension, ASCII letter case ignored: .wtb a game database, .jou a player file,
// .trn a tournament file. Any other name by the header: no games, at least one record and board
// size 0 make a name file (a tournament file when the size fits 26-byte records and not 20-byte
// ones, or fits the header's count of them; else a player file); everything else, a file shorter
// than a header too, is a game database.
TFileKind DetectFileKind(std::string_view path, std::string_view bytes);

// Empty when `bytes` can be a WTHOR file of `kind`; else the reason it cannot ("month 108 in the
// creation date"): a file shorter than the header, a creation date no calendar has (an all-zero
// date is taken as none given), a board size other than 0, 8 or 10, or a size that is not the
// header and whole records.
std::string WhyNotWthor(TFileKind kind, std::string_view bytes);

// The header of a file that WhyNotWthor accepts.
TWthorHeader HeaderOf(std::string_view bytes);

// "2002-01-01": the creation date of the header.
std::string DateText(const TWthorHeader& header);

// The record size of a file of `kind` with `header`; a game database's board must be known.
size_t RecordSizeOf(TFileKind kind, const TWthorHeader& header);

// Notes a file whose size is not 16 + recordSize * count; `what` names the records ("game").
void CheckFileSize(std::string_view bytes, uint32_t count, size_t recordSize, std::string_view what,
                   TFindings& findings);

// The number of whole records of `recordSize` bytes after the header (0 for a short file).
size_t WholeRecords(std::string_view bytes, size_t recordSize);

// The record at index `index` (from 0) after the header; it must be a whole record.
std::string_view RecordAt(std::string_view bytes, size_t recordSize, size_t index);

// The name in a name record: its bytes up to the first zero byte. A record without a zero byte
// gives all its bytes, and a finding about "`what` `number`" ("name 3", "tournament 3").
std::string NameOfRecord(std::string_view record, std::string_view what, size_t number,
                         TFindings& findings);

// The names of a player or tournament file that WhyNotWthor accepts, by number from 0, every
// whole record read; findings for a size that does not match the header's count and for name
// records without a zero byte.
std::vector<std::string> ReadNames(TFileKind kind, std::string_view bytes, TFindings& findings);

}  // namespace wthor_dump
