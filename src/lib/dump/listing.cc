/*
 * Lists and checks records in one pass: the functions that build a cell return the value to show
 * and note in the findings what is wrong with it, so a bad value does not stop the listing.
 * ListGameDatabases writes the text headers, checks the file sizes and opens one table, to which
 * ListGameDatabase adds the rows of each database in turn. The databases must already have been
 * accepted as WTHOR files, because their board geometry is used without a null test. Name files
 * take a shorter path without checks.
 */
#include "dump/listing.h"

#include <initializer_list>

#include "io/shown.h"

namespace wthor_dump {

namespace {

TValue Number(uint64_t value) { return {TValueKind::Number, std::to_string(value), {}}; }

TValue Text(std::string text) { return {TValueKind::Text, std::move(text), {}}; }

// The name of `number` in `names`; without names the number itself, and a number outside them
// as its digits, a finding, and `beyond` set.
TValue NameCell(uint32_t number, const std::vector<std::string>* names, size_t game,
                std::string_view what, TFileKind file, TFindings& findings, bool& beyond) {
  // Numbers count from 0, so with 3 names the number 2 is the last valid one and 3 is a finding.
  if (names == nullptr) return Number(number);
  if (number < names->size()) return Text((*names)[number]);
  // Set but not cleared here, so the calls for the black and the white player can share one flag.
  beyond = true;
  const bool players = file == TFileKind::PlayerFile;
  Note(findings, "game " + std::to_string(game) + ": " + std::string(what) + " number " +
                     std::to_string(number) + " is outside the " +
                     (players ? "player file (" : "tournament file (") +
                     std::to_string(names->size()) + (players ? " names)" : " tournaments)"));
  // The digits go out as Text, not Number, to keep the kind the names in this column have.
  return Text(std::to_string(number));
}

TValue ScoreCell(uint8_t score, unsigned squares, size_t game, std::string_view which,
                 TFindings& findings) {
  // The limit itself is allowed: on an 8x8 board 64 passes and 65 is noted. The score is listed
  // unchanged either way.
  if (score > squares)
    Note(findings, "game " + std::to_string(game) + ": " + std::string(which) + " " +
                       std::to_string(score) + " is more than " + std::to_string(squares) +
                       " discs");
  return Number(score);
}

void ListGameDatabase(const TDatabaseInput& database, const TNameFiles& names, TTable& table,
                      TBeyondNames& beyondNames) {
  const std::string_view bytes = database.Bytes;
  TFindings& findings = *database.Findings;
  const TWthorHeader header = HeaderOf(bytes);
  const TBoardGeometry& board = *BoardOfSize(header.BoardSize);
  const bool tournaments = names.Tournaments != nullptr;
  const unsigned squares = board.Size * board.Size;
  // Only whole records are counted, so a cut-off record at the end of the file is not read.
  const size_t count = WholeRecords(bytes, board.RecordSize);
  std::vector<TValue> cells;
  for (size_t k = 0; k < count; ++k) {
    const std::string_view record = RecordAt(bytes, board.RecordSize, k);
    // Read as unsigned bytes, so values above 127 do not turn negative where char is signed.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(record.data());
    const size_t game = k + 1;
    bool beyondPlayers = false, beyondTournament = false;
    // The cells must follow the column order set up in ListGameDatabases, including the optional
    // tournament after the year. The order also decides which findings come first, and only the
    // first MaxMessages keep their text.
    cells.clear();
    cells.push_back(Number(game));
    cells.push_back(Number(header.GamesYear));
    if (tournaments)
      cells.push_back(NameCell(GetU16(at + RecordTournament), names.Tournaments, game, "tournament",
                               TFileKind::TournamentFile, findings, beyondTournament));
    cells.push_back(NameCell(GetU16(at + RecordBlackPlayer), names.Players, game, "black player",
                             TFileKind::PlayerFile, findings, beyondPlayers));
    cells.push_back(NameCell(GetU16(at + RecordWhitePlayer), names.Players, game, "white player",
                             TFileKind::PlayerFile, findings, beyondPlayers));
    cells.push_back(ScoreCell(at[RecordBlackScore], squares, game, "black's score", findings));
    cells.push_back(
        ScoreCell(at[RecordTheoreticalScore], squares, game, "the theoretical score", findings));
    cells.push_back(
        {TValueKind::List, "", MoveList(board, record.substr(RecordMoves), game, findings)});
    WriteRow(table, cells);
    // Adding the flag counts a record once even when both of its players are beyond the file.
    beyondNames.Players += beyondPlayers;
    beyondNames.Tournaments += beyondTournament;
  }
}

void WriteDatabaseHeader(const TDatabaseInput& database, bool several, bool escape,
                         std::ostream& out) {
  const TWthorHeader header = HeaderOf(database.Bytes);
  out << "WTHOR game database\n";
  if (several) out << "file: " << (escape ? wthorize::Shown(database.Path) : database.Path) << "\n";
  // The game count is the one stated in the header, which can differ from the number of rows
  // listed. Depth is converted to unsigned so that a byte-wide value prints as a number, not as a
  // character.
  out << "created: " << DateText(header) << "\n"
      << "games: " << header.GameCount << "\n"
      << "year of the games: " << header.GamesYear << "\n"
      << "board size: " << BoardText(header.BoardSize) << "\n"
      << "depth: " << unsigned{header.Depth} << "\n";
}

}  // namespace

std::string BoardText(uint8_t boardSize) {
  const std::string size = std::to_string(boardSize);
  // Size 0 in a header also means the 8x8 board, so both values get the same explanation.
  if (boardSize == 0 || boardSize == 8) return size + " (8x8)";
  if (boardSize == 10) return size + " (10x10)";
  return size;
}

std::vector<TBeyondNames> ListGameDatabases(const std::vector<TDatabaseInput>& databases,
                                            const TNameFiles& names, TFormat format,
                                            TCellText cells, std::ostream& out) {
  const bool several = databases.size() > 1;
  if (format == TFormat::Text)
    for (const TDatabaseInput& database : databases)
      WriteDatabaseHeader(database, several, cells.Escape, out);
  // Sizes are checked for all databases before any record is read, so what is noted here comes
  // ahead of the record findings and is not crowded out by them.
  for (const TDatabaseInput& database : databases) {
    const TWthorHeader header = HeaderOf(database.Bytes);
    CheckFileSize(database.Bytes, header.GameCount, BoardOfSize(header.BoardSize)->RecordSize,
                  "game", *database.Findings);
  }
  TTable table{format, &out, {"game", "year"}, cells, 0};
  if (names.Tournaments != nullptr) table.Columns.push_back("tournament");
  for (const char* column : {"black", "white", "score", "theoretical", "moves"})
    table.Columns.push_back(column);
  StartTable(table);
  // One entry per database at the same index, so the caller can match the counts to the files.
  std::vector<TBeyondNames> beyond(databases.size());
  // Runs for TFormat::Nothing as well, since the record checks happen while the cells are built.
  for (size_t d = 0; d < databases.size(); ++d)
    ListGameDatabase(databases[d], names, table, beyond[d]);
  EndTable(table);
  return beyond;
}

void ListNameFile(TFileKind kind, const TWthorHeader& header, const std::vector<std::string>& names,
                  TFormat format, TCellText cells, std::ostream& out) {
  if (format == TFormat::Text) {
    const bool players = kind == TFileKind::PlayerFile;
    out << (players ? "WTHOR player file\n" : "WTHOR tournament file\n")
        << "created: " << DateText(header) << "\n"
        << (players ? "names: " : "tournaments: ") << header.RecordCount << "\n";
  }
  TTable table{format, &out, {"number", "name"}, cells, 0};
  StartTable(table);
  // Numbering from 0 matches the index NameCell uses to look up a name.
  for (size_t k = 0; k < names.size(); ++k) WriteRow(table, {Number(k), Text(names[k])});
  EndTable(table);
}

}  // namespace wthor_dump
