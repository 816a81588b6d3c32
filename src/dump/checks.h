// Reading and checking WTHOR files of any producer: the file kind, the header, the name records
// and the move bytes of the game records. Plain functions over the file's bytes; everything
// found wrong is noted as one message that names the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wthor/layout.h"

namespace wthor_dump {

// The WTHOR layout is the converter's own.
using namespace wthorize;

// What the checks found wrong in one file. Games are counted from 1 ("game 3: ..."), name
// records by their player number from 0 ("name 0: ...").
struct TFindings {
  std::vector<std::string> Messages;  // the first MaxMessages findings
  size_t Count = 0;                   // all findings, also those beyond MaxMessages
};

inline constexpr size_t MaxMessages = 100;

// Counts a finding and keeps its message while fewer than MaxMessages are kept.
void Note(TFindings& findings, std::string message);

enum class TFileKind { GameDatabase, PlayerFile, TournamentFile };

// By the path's extension, letter case ignored: .wtb a game database, .jou a player file, .trn a
// tournament file. Any other name by the header: no games, at least one record and board size 0
// make a player file; everything else (a file shorter than a header too) a game database.
TFileKind DetectFileKind(std::string_view path, std::string_view bytes);

// The header at the start of `bytes`, or nullopt and a finding when the file is shorter.
std::optional<TWthorHeader> ReadHeader(std::string_view bytes, TFindings& findings);

// Notes a file whose size is not 16 + recordSize * count; `what` names the records ("game").
void CheckFileSize(std::string_view bytes, uint32_t count, size_t recordSize, std::string_view what,
                   TFindings& findings);

// The number of whole records of `recordSize` bytes after the header (0 for a short file).
size_t WholeRecords(std::string_view bytes, size_t recordSize);

// The record at index `index` (from 0) after the header; it must be a whole record.
std::string_view RecordAt(std::string_view bytes, size_t recordSize, size_t index);

// The name in a 20-byte name record: its bytes up to the first zero byte. A record without a
// zero byte gives all 20 bytes, and a finding about name `number`.
std::string NameOfRecord(std::string_view record, size_t number, TFindings& findings);

// The names of a player file by player number, every whole record read; findings for a short
// file, a size that does not match the header and name records without a zero byte.
std::vector<std::string> ReadPlayerNames(std::string_view bytes, TFindings& findings);

// True for the codes of the 64 squares: 10 * row + column, rows and columns 1..8.
constexpr bool IsSquare(unsigned code) {
  return code >= 11 && code <= 88 && code % 10 >= 1 && code % 10 <= 8;
}

// a1 notation of a square ("f5" for 56); a code that is no square as "[code]" ("[19]").
std::string SquareName(uint8_t code);

// The moves of the 60 move bytes of game `gameNumber` in a1 notation, without separators, up to
// the first zero byte. Findings: a byte before it that is no square, a non-zero byte after it.
std::string MoveList(std::string_view moveBytes, size_t gameNumber, TFindings& findings);

}  // namespace wthor_dump
