// The run's effects of each game read (TakeGame): names registered, records written, the
// counts of the read; over single game texts and over a scanned text, in memory.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "games.h"
#include "ggf/game_reading.h"
#include "ggf/scan.h"
#include "io/failure.h"
#include "io/files.h"
#include "io/input_stream.h"
#include "io/memory_sink.h"
#include "run/conversion.h"
#include "run_fixture.h"
#include "support/console_capture.h"
#include "wthor/player_table.h"

namespace {

using namespace wthorize;

using namespace std::string_literals;

// A conversion whose database and console are in memory, with the run's effects of each game.
struct MemoryConversion {
  TMemorySink Database;
  TConsoleCapture Console;
  TConversionState State;
  TInputRead Read;
  MemoryConversion() {
    State.Database = &Database;
    State.Read = &Read;
  }
  bool Process(std::string_view text) {
    const TGameRead game = ReadGame(text);
    TakeGame(State, game);
    return game.Replay.Complete;
  }
  int32_t Scan(std::string_view bytes, std::vector<size_t> cuts = {}) {
    TInputStream input = MemoryInputStream(bytes, std::move(cuts));
    return ScanGgfInput(input, [&](const TGameRead& game) { TakeGame(State, game); });
  }
};

TEST(ReadAndTakeGame, RegistersNamesAndWritesTheRecord) {
  MemoryConversion run;
  const std::string complete = "GM[Othello]PB[Alice]PW[bob]TY[8]"s + Wipeout;
  const std::string resigned = "GM[Othello]PB[carol]PW[ALICE]TY[8]]B[f5]W[d6]";
  EXPECT_FALSE(run.Process(resigned));
  EXPECT_EQ(run.State.Players.Count(), 3);
  EXPECT_EQ(run.Database.Bytes(), "");
  // The complete game is written, turned by the a8-h1 reflection so that d3 becomes f5; Alice
  // is ALICE of the game before, bob is new.
  EXPECT_TRUE(run.Process(complete));
  EXPECT_EQ(Hex(run.Database.Bytes().substr(0, 17)),
            "00 00 02 00 03 00 0D 0D "s + WipeoutRecordMoves);
  EXPECT_EQ(run.Database.Bytes().size(), 68u);
  EXPECT_TRUE(run.Process(complete));
  EXPECT_FALSE(run.Process(resigned));
  EXPECT_EQ(run.Database.Bytes().size(), 2 * 68u);
  EXPECT_EQ(run.State.Players.Count(), 4);
  EXPECT_EQ(run.Read.Unturned, 0);
  EXPECT_EQ(run.Console.Text, "");
}

TEST(ReadAndTakeGame, WithoutABoardTheStandardStartWithBlackToMove) {
  MemoryConversion run;
  EXPECT_TRUE(run.Process("BO[10 x]"s + Wipeout));
  EXPECT_TRUE(run.Process(Wipeout));
}

TEST(ReadAndTakeGame, AFailedMoveRegistersNoName) {
  MemoryConversion run;
  EXPECT_THROW(run.Process("PB[x]PW[y]]B[f5]W[dd]"), RunFailure);
  EXPECT_EQ(run.State.Players.Count(), 1);
}

TEST(ScanGgfText, CountsCompleteStandardGames) {
  MemoryConversion run;
  const std::string game = "(;GM[Othello]PB[a]PW[b]TY[8]"s + Wipeout + ";)";
  const std::string text = game + game + "\r\n" +                      // two on one line
                           "(;GM[Othello]TY[8r]" + Wipeout + ";)\n" +  // not standard
                           "(;GM[Othello]PB[c]PW[d]\n" + "TY[8]" + Wipeout + ";)\n" +  // split
                           game + "\x1a" + game;
  EXPECT_EQ(run.Scan(text), 3);
  EXPECT_EQ(run.State.Players.Count(), 3);  // c and d: the split game is not read
}

}  // namespace
