// What the tests of wthor-dump share: games played by the board rules and written as GGF, WTHOR
// files built byte by byte, the text lines the program writes above a listing, and a fixture that
// runs the built program in a fresh directory with its standard error captured.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dump/checks.h"
#include "othello/board.h"
#include "run_fixture.h"
#include "support/random_game.h"
#include "support/squares.h"
#include "wthor/layout.h"

namespace dump_test {

using namespace wthorize;
using namespace wthor_dump;

using TRows = std::vector<std::vector<std::string>>;

// ---- Games played by the board rules, written as GGF ----

struct TGgfGame {
  std::string MoveTags;  // "]B[f5//1.0]W[d6//1.0..." as GGS writes it, passes as PA
  std::string Moves;     // the moves without passes in a1 notation, separated by spaces
  int32_t BlackDiscs = 0;
};

// A legal game from the standard start that opens with f5 and then plays legal move number
// `pick` modulo their count; it stops after `maxMoves` moves, or when neither side can move.
inline TGgfGame PlayGame(size_t pick, int maxMoves = 60) {
  TGgfGame game;
  TBoard board = StandardStart;
  TSide mover = TSide::Black;
  for (int played = 0; played < maxMoves;) {
    const std::vector<TSquare> moves = LegalMoves(board, mover);
    const std::string tag = mover == TSide::Black ? "]B[" : "]W[";
    if (moves.empty()) {
      if (LegalMoves(board, OtherSide(mover)).empty()) break;
      game.MoveTags += tag + "PA";
    } else {
      const TSquare square = played == 0 ? SquareAt(5, 6) : moves[pick % moves.size()];
      PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), square);
      game.MoveTags += tag + SquareText(square) + "//1.25";
      game.Moves += (game.Moves.empty() ? "" : " ") + SquareText(square);
      ++played;
    }
    mover = OtherSide(mover);
  }
  game.MoveTags += "]";
  game.BlackDiscs = CountBlack(board);
  return game;
}

inline std::string GgfGame(std::string_view black, std::string_view white, const TGgfGame& game) {
  return "(;GM[Othello]PC[GGS/os]DT[2002.03.04_05:06:07.GMT]PB[" + std::string(black) + "]PW[" +
         std::string(white) +
         "]RB[1800.00]RW[1750.00]TI[05:00//02:00]TY[8]RE[+0.000]BO[8 -------- -------- -------- "
         "---O*--- ---*O--- -------- -------- -------- *" +
         game.MoveTags + ";)";
}

// ---- WTHOR files built byte by byte ----

inline std::string HeaderBytes(const TWthorHeader& header) {
  const THeaderBytes bytes = EncodeHeader(header);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string GameRecord(uint16_t black, uint16_t white, uint8_t score,
                              const std::vector<uint8_t>& moves, uint16_t tournament = 0,
                              const TBoardGeometry& board = Board8x8) {
  std::string record(board.RecordSize, '\0');
  uint8_t* at = reinterpret_cast<uint8_t*>(record.data());
  PutU16(at + RecordTournament, tournament);
  PutU16(at + RecordBlackPlayer, black);
  PutU16(at + RecordWhitePlayer, white);
  at[RecordBlackScore] = score;
  at[RecordTheoreticalScore] = score;
  for (size_t i = 0; i < moves.size(); ++i) at[RecordMoves + i] = moves[i];
  return record;
}

inline std::string GameRecord10(uint16_t black, uint16_t white, uint8_t score,
                                const std::vector<uint8_t>& moves) {
  return GameRecord(black, white, score, moves, 0, Board10x10);
}

inline std::string Database(uint32_t count, const std::string& records, uint8_t boardSize = 8) {
  TWthorHeader header = GameDatabaseHeader(count);
  header.BoardSize = boardSize;
  return HeaderBytes(header) + records;
}

// Name records of `recordSize` bytes holding the given bytes, padded with zero bytes; the header
// is the player file's, which tournament files share.
inline std::string NameFile(const std::vector<std::string>& names, size_t recordSize) {
  std::string bytes = HeaderBytes(PlayerFileHeader(static_cast<uint16_t>(names.size())));
  for (const std::string& name : names) bytes += name + std::string(recordSize - name.size(), '\0');
  return bytes;
}

inline std::string PlayerFile(const std::vector<std::string>& names) {
  return NameFile(names, NameRecordSize);
}

inline std::string TournamentFile(const std::vector<std::string>& names) {
  return NameFile(names, TournamentRecordSize);
}

inline std::string DatabaseText(uint32_t games, std::string_view boardSize = "8 (8x8)") {
  return "WTHOR game database\ncreated: 2002-01-01\ngames: " + std::to_string(games) +
         "\nyear of the games: 2002\nboard size: " + std::string(boardSize) + "\ndepth: 1\n";
}

inline std::string PlayersText(size_t names) {
  return "WTHOR player file\ncreated: 2002-12-20\nnames: " + std::to_string(names) + "\n";
}

inline std::string TournamentsText(size_t tournaments) {
  return "WTHOR tournament file\ncreated: 2002-12-20\ntournaments: " + std::to_string(tournaments) +
         "\n";
}

inline const std::string TryHelp = "Try 'wthor-dump --help' for more information.\n";

// The moves of a "f5 d6 ..." text, one item a move.
inline std::vector<std::string> Split(const std::string& moves) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < moves.size()) {
    const size_t end = std::min(moves.find(' ', start), moves.size());
    items.push_back(moves.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// A command line on its files, and everything the program prints for it.
struct TCommandCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files;
  std::vector<std::string> Args;
  std::string Stdout, Stderr;
  int ExitStatus;
};

inline void PrintTo(const TCommandCase& c, std::ostream* out) { *out << c.Name; }

// The name of a case as its test's name.
struct TCaseName {
  std::string operator()(const auto& test) const { return test.param.Name; }
};

struct TDumpResult {
  std::string Stdout, Stderr;
  int ExitStatus = -1;
};

class DumpTest : public TempDirTest {
 protected:
  // Runs wthor-dump in the directory in the locale `locale`, its standard error captured in a
  // file.
  TDumpResult RunDump(const std::vector<std::string>& args, const std::string& locale = "C",
                      const TRunSetup& setup = {}) const {
    std::vector<std::string> shell = {
        "-c", "LC_ALL=" + locale + "; export LC_ALL; exec \"$0\" \"$@\" 2>dump-stderr",
        WTHOR_DUMP_BINARY};
    shell.insert(shell.end(), args.begin(), args.end());
    const TProgramResult result = Run("/bin/sh", shell, setup);
    return {result.Stdout, ReadFile("dump-stderr"), result.ExitStatus};
  }

  // Writes the case's files, runs it and compares every byte it prints and its exit status.
  void ExpectCommand(const TCommandCase& c) const {
    for (const auto& [name, bytes] : c.Files) WriteFile(name, bytes);
    const TDumpResult result = RunDump(c.Args);
    EXPECT_EQ(result.Stdout, c.Stdout);
    EXPECT_EQ(result.Stderr, c.Stderr);
    EXPECT_EQ(result.ExitStatus, c.ExitStatus);
  }
};

// The cases of a command line and its exact output, instantiated by the files that hold them.
class CommandTest : public DumpTest, public ::testing::WithParamInterface<TCommandCase> {};

// The line of a wrong command line that points to --help.
inline std::string Usage(const std::string& message) {
  return "wthor-dump: " + message + "\n" + TryHelp;
}

}  // namespace dump_test
