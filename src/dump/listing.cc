#include "dump/listing.h"

#include <cstdio>
#include <optional>

namespace wthor_dump {

namespace {

inline constexpr size_t MaxDiscs = 64;

std::string DateText(const TWthorHeader& header) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 100u * header.Century + header.Year,
                unsigned{header.Month}, unsigned{header.Day});
  return text;
}

std::string BoardText(uint8_t boardSize) {
  const std::string size = std::to_string(boardSize);
  if (boardSize == 0 || boardSize == 8) return size + " (8x8)";
  if (boardSize == 10) return size + " (10x10)";
  return size;
}

// False, with a finding, for a board size whose records this listing cannot read.
bool CheckBoardSize(uint8_t boardSize, TFindings& findings) {
  if (boardSize == 0 || boardSize == 8) return true;
  if (boardSize == 10)
    Note(findings, "board size 10: 10x10 games are not supported, only 8x8 (board size 0 or 8)");
  else
    Note(findings, "board size " + std::to_string(boardSize) +
                       " is unknown: 8x8 files have board size 0 or 8");
  return false;
}

std::string PlayerText(uint32_t number, const std::vector<std::string>* names, size_t game,
                       std::string_view colour, TFindings& findings) {
  if (names == nullptr) return std::to_string(number);
  if (number < names->size()) return (*names)[number];
  Note(findings, "game " + std::to_string(game) + ": " + std::string(colour) + " player number " +
                     std::to_string(number) + " is outside the player file (" +
                     std::to_string(names->size()) + " names)");
  return std::to_string(number);
}

std::string ScoreText(uint8_t score, size_t game, std::string_view which, TFindings& findings) {
  if (score > MaxDiscs)
    Note(findings, "game " + std::to_string(game) + ": " + std::string(which) + " " +
                       std::to_string(score) + " is more than 64 discs");
  return std::to_string(score);
}

}  // namespace

void ListGameDatabase(std::string_view bytes, const std::vector<std::string>* names,
                      std::ostream& out, TFindings& findings) {
  const std::optional<TWthorHeader> header = ReadHeader(bytes, findings);
  if (!header) return;
  out << "WTHOR game database\n"
      << "created: " << DateText(*header) << "\n"
      << "games: " << header->GameCount << "\n"
      << "year of the games: " << header->GamesYear << "\n"
      << "board size: " << BoardText(header->BoardSize) << "\n"
      << "depth: " << unsigned{header->Depth} << "\n";
  if (!CheckBoardSize(header->BoardSize, findings)) return;
  CheckFileSize(bytes, header->GameCount, GameRecordSize, "game", findings);
  out << "game\tblack\twhite\tscore\ttheoretical\tmoves\n";
  const size_t count = WholeRecords(bytes, GameRecordSize);
  std::string line;
  for (size_t k = 0; k < count; ++k) {
    const std::string_view record = RecordAt(bytes, GameRecordSize, k);
    const uint8_t* at = reinterpret_cast<const uint8_t*>(record.data());
    const size_t game = k + 1;
    line = std::to_string(game);
    line += '\t';
    line += PlayerText(GetU16(at + RecordBlackPlayer), names, game, "black", findings);
    line += '\t';
    line += PlayerText(GetU16(at + RecordWhitePlayer), names, game, "white", findings);
    line += '\t';
    line += ScoreText(at[RecordBlackScore], game, "black's score", findings);
    line += '\t';
    line += ScoreText(at[RecordTheoreticalScore], game, "the theoretical score", findings);
    line += '\t';
    line += MoveList(record.substr(RecordMoves), game, findings);
    line += '\n';
    out << line;
  }
}

void ListPlayerFile(std::string_view bytes, std::ostream& out, TFindings& findings) {
  const std::optional<TWthorHeader> header = ReadHeader(bytes, findings);
  if (!header) return;
  out << "WTHOR player file\n"
      << "created: " << DateText(*header) << "\n"
      << "names: " << header->RecordCount << "\n"
      << "number\tname\n";
  const std::vector<std::string> names = ReadPlayerNames(bytes, findings);
  for (size_t k = 0; k < names.size(); ++k) out << k << '\t' << names[k] << '\n';
}

}  // namespace wthor_dump
