/*
 * Turns WTHOR records into table rows and checks them on the way. Each game record becomes one row
 * of cells, built by small helpers that make the cell and also note a finding when its value is
 * out of range, so a bad record is still shown. The same walk serves a check without output, since
 * the checks run whatever the format is. Names arrive already decoded and are only numbered and
 * written.
 */
#include "dump/listing.h"

namespace wthor_dump {

namespace {

std::string BoardText(uint8_t boardSize) {
  const std::string size = std::to_string(boardSize);
  // Size 0 counts as 8x8 too, but the stored number stays visible: 0 gives "0 (8x8)".
  if (boardSize == 0 || boardSize == 8) return size + " (8x8)";
  if (boardSize == 10) return size + " (10x10)";
  return size;
}

TValue Number(uint64_t value) { return {TValueKind::Number, std::to_string(value), {}}; }

TValue Text(std::string text) { return {TValueKind::Text, std::move(text), {}}; }

// The name of `number` in `names`; without names the number itself, and a number outside them
// as its digits and a finding.
TValue NameCell(uint32_t number, const std::vector<std::string>* names, size_t game,
                std::string_view what, TFileKind file, TFindings& findings) {
  // Without a name file there is nothing to check the number against, so it passes as a Number
  // cell. With names the cell is Text in both cases below, so the column keeps one kind.
  if (names == nullptr) return Number(number);
  // Names count from 0: with 3 names, 2 is the last number accepted and 3 becomes a finding.
  if (number < names->size()) return Text((*names)[number]);
  const bool players = file == TFileKind::PlayerFile;
  Note(findings, "game " + std::to_string(game) + ": " + std::string(what) + " number " +
                     std::to_string(number) + " is outside the " +
                     (players ? "player file (" : "tournament file (") +
                     std::to_string(names->size()) + (players ? " names)" : " tournaments)"));
  return Text(std::to_string(number));
}

TValue ScoreCell(uint8_t score, unsigned squares, size_t game, std::string_view which,
                 TFindings& findings) {
  // A score equal to the number of squares is allowed: 64 on an 8x8 board.
  if (score > squares)
    Note(findings, "game " + std::to_string(game) + ": " + std::string(which) + " " +
                       std::to_string(score) + " is more than " + std::to_string(squares) +
                       " discs");
  return Number(score);
}

}  // namespace

void ListGameDatabase(std::string_view bytes, const TNameFiles& names, TFormat format,
                      std::ostream& out, TFindings& findings) {
  const TWthorHeader header = HeaderOf(bytes);
  // Dereferenced without a test, so the caller must have passed the bytes through WhyNotWthor
  // first.
  const TBoardGeometry& board = *BoardOfSize(header.BoardSize);
  if (format == TFormat::Text)
    out << "WTHOR game database\n"
        << "created: " << DateText(header) << "\n"
        << "games: " << header.GameCount << "\n"
        << "year of the games: " << header.GamesYear << "\n"
        << "board size: " << BoardText(header.BoardSize) << "\n"
        << "depth: " << unsigned{header.Depth} << "\n";
  // The header's game count goes only into the header text and this check; the number of rows
  // comes from the whole records in the bytes.
  CheckFileSize(bytes, header.GameCount, board.RecordSize, "game", findings);

  const bool tournaments = names.Tournaments != nullptr;
  TTable table{format, &out, {"game"}, 0};
  // This test and the one in the loop must agree, since a row needs one cell per column, in column
  // order.
  if (tournaments) table.Columns.push_back("tournament");
  for (const char* column : {"black", "white", "score", "theoretical", "moves"})
    table.Columns.push_back(column);
  StartTable(table);
  const unsigned squares = board.Size * board.Size;
  const size_t count = WholeRecords(bytes, board.RecordSize);
  std::vector<TValue> cells;
  for (size_t k = 0; k < count; ++k) {
    const std::string_view record = RecordAt(bytes, board.RecordSize, k);
    const uint8_t* at = reinterpret_cast<const uint8_t*>(record.data());
    const size_t game = k + 1;
    cells.clear();
    cells.push_back(Number(game));
    if (tournaments)
      cells.push_back(NameCell(GetU16(at + RecordTournament), names.Tournaments, game, "tournament",
                               TFileKind::TournamentFile, findings));
    cells.push_back(NameCell(GetU16(at + RecordBlackPlayer), names.Players, game, "black player",
                             TFileKind::PlayerFile, findings));
    cells.push_back(NameCell(GetU16(at + RecordWhitePlayer), names.Players, game, "white player",
                             TFileKind::PlayerFile, findings));
    cells.push_back(ScoreCell(at[RecordBlackScore], squares, game, "black's score", findings));
    cells.push_back(
        ScoreCell(at[RecordTheoreticalScore], squares, game, "the theoretical score", findings));
    cells.push_back(
        {TValueKind::List, "", MoveList(board, record.substr(RecordMoves), game, findings)});
    WriteRow(table, cells);
  }
  EndTable(table);
}

void ListNameFile(TFileKind kind, const TWthorHeader& header, const std::vector<std::string>& names,
                  TFormat format, std::ostream& out) {
  if (format == TFormat::Text) {
    const bool players = kind == TFileKind::PlayerFile;
    out << (players ? "WTHOR player file\n" : "WTHOR tournament file\n")
        << "created: " << DateText(header) << "\n"
        << (players ? "names: " : "tournaments: ") << header.RecordCount << "\n";
  }
  TTable table{format, &out, {"number", "name"}, 0};
  StartTable(table);
  // Numbered from 0, as NameCell indexes the same names.
  for (size_t k = 0; k < names.size(); ++k) WriteRow(table, {Number(k), Text(names[k])});
  EndTable(table);
}

}  // namespace wthor_dump
