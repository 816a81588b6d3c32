/*
 * Tells the kind of a WTHOR file from its path and bytes, judges whether it can be one, and cuts
 * it into records and names. WhyNotWthor is the gate: it tests the length before the header is
 * decoded, and the other functions count on that. A size that is not whole records is refused
 * there, while one that merely disagrees with the header's count becomes a finding and the names
 * are still read. No state is kept here; findings collect in the caller's TFindings.
 */
#include "dump/checks.h"

#include <cstdio>

#include "io/ascii.h"

namespace wthor_dump {

namespace {

const uint8_t* Bytes(std::string_view bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

bool FitsRecords(std::string_view bytes, size_t recordSize) {
  return bytes.size() >= HeaderSize && (bytes.size() - HeaderSize) % recordSize == 0;
}

bool FitsCount(std::string_view bytes, size_t recordSize, uint32_t count) {
  // The product is taken in 64 bits, because a 32-bit count times the record size can pass 32
  // bits.
  return bytes.size() == HeaderSize + uint64_t{recordSize} * count;
}

std::string WhyNotADate(const TWthorHeader& header) {
  // The century counts too: a date with century 20 and zeros elsewhere is not taken as absent and
  // is refused for month 0.
  if (header.Year == 0 && header.Month == 0 && header.Day == 0 && header.Century == 0) return "";
  if (header.Year > 99)
    return "year " + std::to_string(header.Year) + " of its century in the creation date";
  if (header.Month < 1 || header.Month > 12)
    return "month " + std::to_string(header.Month) + " in the creation date";
  if (header.Day < 1 || header.Day > 31)
    return "day " + std::to_string(header.Day) + " in the creation date";
  return "";
}

}  // namespace

TFileKind DetectFileKind(std::string_view path, std::string_view bytes) {
  using wthorize::EndsWithIgnoringAsciiCase;
  if (EndsWithIgnoringAsciiCase(path, ".wtb")) return TFileKind::GameDatabase;
  if (EndsWithIgnoringAsciiCase(path, ".jou")) return TFileKind::PlayerFile;
  if (EndsWithIgnoringAsciiCase(path, ".trn")) return TFileKind::TournamentFile;
  // This must come before HeaderOf, which passes on a bare pointer and no length.
  if (bytes.size() < HeaderSize) return TFileKind::GameDatabase;
  const TWthorHeader header = HeaderOf(bytes);
  if (header.GameCount != 0 || header.RecordCount == 0 || header.BoardSize != 0)
    return TFileKind::GameDatabase;
  // The header's count settles sizes that fit both records. 260 bytes after the header are 10
  // records of 26 or 13 of 20: a count of 10 makes a tournament file, a count of 13 a player file.
  if (FitsCount(bytes, TournamentRecordSize, header.RecordCount) ||
      (FitsRecords(bytes, TournamentRecordSize) && !FitsRecords(bytes, NameRecordSize)))
    return TFileKind::TournamentFile;
  return TFileKind::PlayerFile;
}

std::string WhyNotWthor(TFileKind kind, std::string_view bytes) {
  if (bytes.empty()) return "an empty file";
  if (bytes.size() < HeaderSize)
    return std::to_string(bytes.size()) + " bytes, too few for the 16-byte header";
  const TWthorHeader header = HeaderOf(bytes);
  if (std::string date = WhyNotADate(header); !date.empty()) return date;
  // Picture in dump_run.cc dereferences BoardOfSize without a test and relies on this refusal.
  const TBoardGeometry* board = BoardOfSize(header.BoardSize);
  if (board == nullptr)
    return "board size " + std::to_string(header.BoardSize) + ", not 0, 8 or 10";
  const size_t recordSize = RecordSizeOf(kind, header);
  if (!FitsRecords(bytes, recordSize))
    return std::to_string(bytes.size()) + " bytes: not the 16-byte header and whole " +
           std::to_string(recordSize) + "-byte " + WordsOf(kind).RecordNoun + " records";
  return "";
}

TWthorHeader HeaderOf(std::string_view bytes) { return DecodeHeader(Bytes(bytes)); }

std::string DateText(const TWthorHeader& header) {
  char text[32];
  // Century 20 and year 2 print as 2002.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 100u * header.Century + header.Year,
                unsigned{header.Month}, unsigned{header.Day});
  return text;
}

size_t RecordSizeOf(TFileKind kind, const TWthorHeader& header) {
  switch (kind) {
    case TFileKind::GameDatabase: {
      const TBoardGeometry* board = BoardOfSize(header.BoardSize);
      // WhyNotWthor refuses an unknown board before it asks for the size, so the fallback serves
      // only other callers.
      return board != nullptr ? board->RecordSize : GameRecordSize;
    }
    case TFileKind::PlayerFile:
      return NameRecordSize;
    case TFileKind::TournamentFile:
      return TournamentRecordSize;
  }
  return GameRecordSize;
}

void CheckFileSize(std::string_view bytes, uint32_t count, size_t recordSize, std::string_view what,
                   TFindings& findings) {
  if (FitsCount(bytes, recordSize, count)) return;
  const uint64_t expected = HeaderSize + uint64_t{recordSize} * count;
  Note(findings, "file size " + std::to_string(bytes.size()) + " does not match the " +
                     std::string(what) + " count " + std::to_string(count) +
                     " of the header (16 + " + std::to_string(recordSize) + " * " +
                     std::to_string(count) + " = " + std::to_string(expected) + " bytes)");
}

size_t WholeRecords(std::string_view bytes, size_t recordSize) {
  // The length test keeps the unsigned subtraction from wrapping. Bytes of a partial last record
  // are not counted: 45 bytes after the header hold 2 records of 20.
  return bytes.size() < HeaderSize ? 0 : (bytes.size() - HeaderSize) / recordSize;
}

// The result is a view into the file's bytes, which must outlive it. substr throws
// std::out_of_range for a start beyond the end and shortens a record that is cut off.
std::string_view RecordAt(std::string_view bytes, size_t recordSize, size_t index) {
  return bytes.substr(HeaderSize + recordSize * index, recordSize);
}

std::string NameOfRecord(std::string_view record, std::string_view what, size_t number,
                         TFindings& findings) {
  const size_t end = record.find('\0');
  if (end == std::string_view::npos) {
    Note(findings, std::string(what) + " " + std::to_string(number) + ": no zero byte in its " +
                       std::to_string(record.size()) + "-byte record");
    return std::string(record);
  }
  return std::string(record.substr(0, end));
}

std::vector<std::string> ReadNames(TFileKind kind, std::string_view bytes, TFindings& findings) {
  const size_t recordSize =
      kind == TFileKind::TournamentFile ? TournamentRecordSize : NameRecordSize;
  const char* what = WordsOf(kind).RecordNoun;
  CheckFileSize(bytes, HeaderOf(bytes).RecordCount, recordSize, what, findings);
  std::vector<std::string> names;
  // The number of records comes from the file's size, so a wrong count in the header cannot lead
  // the loop past the end.
  const size_t count = WholeRecords(bytes, recordSize);
  names.reserve(count);
  // Each record gives one name, even without a zero byte, so an index in names stays the number by
  // which games refer to it.
  for (size_t k = 0; k < count; ++k)
    names.push_back(NameOfRecord(RecordAt(bytes, recordSize, k), what, k, findings));
  return names;
}

}  // namespace wthor_dump
