/*
 * Decodes WTHOR files from their raw bytes and gathers what is wrong in one TFindings that the
 * caller hands from call to call. A finding does not stop the reading, except that a file too
 * short for a header yields no names. The header's record count is only compared with the file
 * size; how many records are read follows from the size itself. WholeRecords therefore gives the
 * bound for the indices passed to RecordAt, and the bytes of such a record then go to NameOfRecord
 * or MoveList.
 */
#include "dump/checks.h"

#include <algorithm>
#include <cctype>

namespace wthor_dump {

namespace {

const uint8_t* Bytes(std::string_view bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

// Only the path's letters are folded, so `extension` must be given in lower case: ".jou" matches
// "GGS.JOU", but ".JOU" would match nothing.
bool HasExtension(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  const std::string_view tail = path.substr(path.size() - extension.size());
  return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined
    // behaviour.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

void Note(TFindings& findings, std::string message) {
  if (findings.Messages.size() < MaxMessages) findings.Messages.push_back(std::move(message));
  ++findings.Count;
}

TFileKind DetectFileKind(std::string_view path, std::string_view bytes) {
  if (HasExtension(path, ".wtb")) return TFileKind::GameDatabase;
  if (HasExtension(path, ".jou")) return TFileKind::PlayerFile;
  if (HasExtension(path, ".trn")) return TFileKind::TournamentFile;
  // DecodeHeader gets a bare pointer without a length, so the size has to be tested before it.
  if (bytes.size() < HeaderSize) return TFileKind::GameDatabase;
  const TWthorHeader header = DecodeHeader(Bytes(bytes));
  const bool names = header.GameCount == 0 && header.RecordCount > 0 && header.BoardSize == 0;
  return names ? TFileKind::PlayerFile : TFileKind::GameDatabase;
}

std::optional<TWthorHeader> ReadHeader(std::string_view bytes, TFindings& findings) {
  if (bytes.size() < HeaderSize) {
    Note(findings, "the file has " + std::to_string(bytes.size()) +
                       " bytes, too few for the 16-byte WTHOR header");
    return std::nullopt;
  }
  return DecodeHeader(Bytes(bytes));
}

void CheckFileSize(std::string_view bytes, uint32_t count, size_t recordSize, std::string_view what,
                   TFindings& findings) {
  // Computed in 64 bits because a header count near 2^32 times 20 bytes would overflow 32 bits and
  // could match a wrong size.
  const uint64_t expected = HeaderSize + uint64_t{recordSize} * count;
  if (bytes.size() == expected) return;
  Note(findings, "file size " + std::to_string(bytes.size()) + " does not match the " +
                     std::string(what) + " count " + std::to_string(count) +
                     " of the header (16 + " + std::to_string(recordSize) + " * " +
                     std::to_string(count) + " = " + std::to_string(expected) + " bytes)");
}

size_t WholeRecords(std::string_view bytes, size_t recordSize) {
  // The size test comes first because the unsigned subtraction would wrap for a short file. A
  // partial record at the end is not counted: 66 bytes with 20-byte records give 50 / 20 = 2.
  return bytes.size() < HeaderSize ? 0 : (bytes.size() - HeaderSize) / recordSize;
}

std::string_view RecordAt(std::string_view bytes, size_t recordSize, size_t index) {
  return bytes.substr(HeaderSize + recordSize * index, recordSize);
}

std::string NameOfRecord(std::string_view record, size_t number, TFindings& findings) {
  const size_t end = record.find('\0');
  if (end == std::string_view::npos) {
    Note(findings, "name " + std::to_string(number) + ": no zero byte in its " +
                       std::to_string(record.size()) + "-byte record");
    return std::string(record);
  }
  return std::string(record.substr(0, end));
}

std::vector<std::string> ReadPlayerNames(std::string_view bytes, TFindings& findings) {
  std::vector<std::string> names;
  const std::optional<TWthorHeader> header = ReadHeader(bytes, findings);
  if (!header) return names;
  CheckFileSize(bytes, header->RecordCount, NameRecordSize, "name", findings);
  const size_t count = WholeRecords(bytes, NameRecordSize);
  names.reserve(count);
  for (size_t k = 0; k < count; ++k)
    names.push_back(NameOfRecord(RecordAt(bytes, NameRecordSize, k), k, findings));
  return names;
}

std::string SquareName(uint8_t code) {
  if (!IsSquare(code)) {
    std::string text(1, '[');
    text += std::to_string(code);
    text += ']';
    return text;
  }
  // For 56, column 6 gives 'f' and row 5 gives '5'.
  return {static_cast<char>('a' + code % 10 - 1), static_cast<char>('0' + code / 10)};
}

std::string MoveList(std::string_view moveBytes, size_t gameNumber, TFindings& findings) {
  const std::string game = "game " + std::to_string(gameNumber) + ": ";
  std::string text;
  // Declared outside the loop because the second loop starts from where the first one stopped: at
  // the zero byte, or at the end when there is none, and then nothing is left to scan.
  size_t move = 0;
  for (; move < moveBytes.size() && moveBytes[move] != '\0'; ++move) {
    const uint8_t code = static_cast<uint8_t>(moveBytes[move]);
    if (!IsSquare(code))
      Note(findings, game + "move " + std::to_string(move + 1) + " is the byte " +
                         std::to_string(code) + ", which is no square");
    text += SquareName(code);
  }
  for (size_t later = move + 1; later < moveBytes.size(); ++later) {
    if (moveBytes[later] == '\0') continue;
    Note(findings, game + "move byte " + std::to_string(later + 1) + " is " +
                       std::to_string(static_cast<uint8_t>(moveBytes[later])) +
                       ", after the zero byte at " + std::to_string(move + 1) +
                       " that ends the moves");
    // One finding per game is enough here; otherwise a single early zero byte could fill the
    // message list.
    break;
  }
  return text;
}

}  // namespace wthor_dump
