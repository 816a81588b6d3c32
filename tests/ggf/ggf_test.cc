#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board_diagram.h"
#include "games.h"
#include "ggf/board_text.h"
#include "ggf/game_reading.h"
#include "ggf/game_text.h"
#include "ggf/line_end.h"
#include "ggf/line_reader.h"
#include "ggf/long_line.h"
#include "ggf/move_tags.h"
#include "ggf/move_text.h"
#include "ggf/scan.h"
#include "io/failure.h"
#include "othello/board.h"
#include "run_fixture.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

using namespace std::string_literals;

// A move text as its square, an unreadable one thrown as the reader throws it.
TSquare ParseMove(std::string_view text) {
  const uint16_t move = ReadMoveText(text);
  if (move == UnreadableMove) FailMoveText(text);
  return TSquare(move);
}

std::vector<std::string> GameTexts(std::string_view line) {
  std::vector<std::string> texts;
  TGameCutter cutter(line);
  while (!cutter.Rest.empty()) texts.emplace_back(NextGame(cutter));
  return texts;
}

TEST(NextGame, CutsGameTextsOutOfALine) {
  const struct {
    std::string Line;
    std::vector<std::string> Texts;
  } cases[] = {
      {"(;A;)(;B;)\r", {"A", "B", ""}},
      {"xx(;A;)yy", {"A", "", ""}},
      {"x;)(;A;)", {"", "A"}},
      {"xGM[Othello];)", {"GM[Othello]"}},
      {"(;A", {"", "", ""}},
      {"(;A(;B;)", {"A(;B"}},
      {"(;)", {""}},
      {";)", {""}},
      {"x;)x;)(;A;)", {"", "", "A"}},  // an opening after the first closing gives nothing
      {"ab;)", {"b"}},                 // no opening at all: from the second byte
  };
  for (const auto& c : cases) EXPECT_EQ(GameTexts(c.Line), c.Texts) << c.Line;
}

// What the reading makes of a game text: its kind and, for a standard game, everything read.
std::string ReadingOf(std::string_view text) {
  TGameRead read;
  ReadGameText(text, 7, read);
  std::string signature =
      std::to_string(int(read.Kind)) + "|" + std::string(read.Game.BlackName) + "|" +
      std::string(read.Game.WhiteName) + "|" + std::string(read.Replay.BadMove) + "|" +
      std::to_string(read.Replay.Complete) + std::to_string(read.Replay.Unreadable) +
      std::to_string(read.Replay.AllSquares) + std::to_string(read.ToF5.has_value()) + "|" +
      std::to_string(read.Game.BlackDiscs) + "|";
  for (unsigned i = 0; i < read.Game.MoveCount; ++i) signature += SquareText(read.Game.Moves[i]);
  return signature + "|" + std::string(GetTag(text, "BO")) + "|" + std::string(GetTag(text, "DT"));
}

// The non-empty game texts of a whole line, as the reading makes them out.
std::vector<std::string> ReadingsOfLine(std::string_view line) {
  std::vector<std::string> readings;
  TGameCutter again(line);
  while (!again.Rest.empty()) {
    const std::string_view text = NextGame(again);
    if (!text.empty()) readings.push_back(ReadingOf(text));
  }
  return readings;
}

std::vector<std::string> ReadingsOfPieces(std::string_view line, std::mt19937& rng,
                                          size_t longestPiece) {
  std::vector<std::string> readings;
  TLongLineCutter cutter;
  const auto onText = [&](std::string_view text, bool) { readings.push_back(ReadingOf(text)); };
  for (size_t at = 0; at < line.size();) {
    const size_t size = std::min(line.size() - at, 1 + rng() % longestPiece);
    FeedLongLine(cutter, line.substr(at, size), onText);
    at += size;
  }
  EndLongLine(cutter, onText);
  return readings;
}

// The long-line cutter against the whole line's cutting, on lines of the bytes that matter to
// the cutting and the reading, and on real games with long runs between their tags.
TEST(LongLine, ReadsAsTheWholeLine) {
  std::mt19937 rng(20021220);
  const std::string_view pieces[] = {
      "(;",  ";)",    "[",           "]",     "B",  "W",  "]B[",    "]W[", "PB[",
      "PW[", "BO[8 ", "GM[Othello]", "TY[8]", "f5", "d6", "c3",     "x",   "xxxxxxx",
      " ",   "(",     ")",           ";",     "/",  "PB", "]B[pa]", "8"};
  for (int round = 0; round < 4000; ++round) {
    std::string line;
    const size_t parts = rng() % 40;
    for (size_t k = 0; k < parts; ++k) line += pieces[rng() % std::size(pieces)];
    for (const size_t longest : {1u, 3u, 64u})
      ASSERT_EQ(ReadingsOfPieces(line, rng, longest), ReadingsOfLine(line)) << line;
  }
  const std::string game = "GM[Othello]  PB[alice]    PW[bob]     TY[8]   "s + Wipeout;
  const std::string lines[] = {
      "(;" + game + ";)(;" + game + ";)",
      "x" + game + ";)",                  // no "(;": from the second byte
      "x" + game + ";)" + game + ";)",    // two of them, handed on at the line's end
      "x" + game + ";)" + game + ";)(;",  // a later "(;" makes them empty
      "(;" + game + ";)x" + game + ";)",  // one after a "(;", one before the next
      std::string(5000, ' ') + ";)(;" + game + std::string(3000, 'q') + ";)",
  };
  for (const std::string& line : lines)
    for (const size_t longest : {1u, 7u, 4096u})
      EXPECT_EQ(ReadingsOfPieces(line, rng, longest), ReadingsOfLine(line)) << line;
}

// A text whose runs were cut short says so (--unique never takes it for another).
TEST(LongLine, SaysWhenATextIsShortened) {
  const struct {
    std::string Line;
    std::vector<bool> Shortened;
  } cases[] = {
      {"(;PB[alice]PW[bob];)(;GM[x]  TY[8];)", {false, true}},
      {"x PB[a]];)yPB[b]W;)", {true, false}},  // texts without "(;", from the second byte
      // The ";" of the ";)" is held before it is known to close: a last run of two bytes or more
      // counts as cut short (which errs on the side of keeping a game).
      {"(;a;)(;ab;)", {false, true}},
  };
  for (const auto& c : cases) {
    for (const size_t piece : {size_t{1}, size_t{4}, c.Line.size()}) {
      TLongLineCutter cutter;
      std::vector<bool> shortened;
      const auto onText = [&](std::string_view, bool cut) { shortened.push_back(cut); };
      for (size_t at = 0; at < c.Line.size(); at += piece)
        FeedLongLine(cutter, std::string_view(c.Line).substr(at, piece), onText);
      EndLongLine(cutter, onText);
      EXPECT_EQ(shortened, c.Shortened) << c.Line << ", pieces of " << piece;
    }
  }
}

TEST(LongLine, HoldsOnlyAGameTextThatMatters) {
  TLongLineCutter cutter;
  size_t most = 0;
  const auto feed = [&](std::string_view piece) {
    FeedLongLine(cutter, piece, [](std::string_view, bool) {});
    size_t held = cutter.Held.size();
    for (const TLongLineCutter::TWaitingText& text : cutter.Waiting) held += text.Text.size();
    most = std::max(most, held);
  };
  const std::string zeros(1 << 16, '\0'), opens = "(;(;(;(;(;(;(;(;";
  for (int i = 0; i < 64; ++i) feed(zeros);
  for (int i = 0; i < 4096; ++i) feed(opens);
  for (int i = 0; i < 64; ++i) feed(zeros);
  EXPECT_LE(most, 4u);
  EndLongLine(cutter, [](std::string_view, bool) {});
}

TEST(NextGame, SaysWhenNoFurtherGameCanCome) {
  TGameCutter cutter("(;A;)(;B");
  bool noMore = false;
  EXPECT_EQ(NextGame(cutter, &noMore), "A");
  EXPECT_FALSE(noMore);
  EXPECT_EQ(NextGame(cutter, &noMore), "");
  EXPECT_TRUE(noMore);
  EXPECT_EQ(cutter.Rest, ";B");
}

TEST(GetTag, FindsTheFirstNameFollowedByABracket) {
  const struct {
    const char* Text;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"PB[]PW[x]", "PB", ""},
      {"PB[]PW[x]", "PW", "x"},
      {"PB[abc", "PB", "abc"},             // no closing bracket: to the end
      {"PB[alice]PW[bob]", "B", "alice"},  // found inside another tag's name
      {"TY[8]TY[8r]", "TY", "8"},          // only the first counts
      {"GM[a\\]b]", "GM", "a\\"},          // no escape
      {"PB alice", "PB", ""},              // not followed by "["
      {"pb[x]PB[y]", "PB", "y"},           // case matters
      {"PBPB[x]", "PB", "x"},
      {"]B[f5]W[d6]", "]W", "d6"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetTag(c.Text, c.Name), c.Value) << c.Text << " " << c.Name;
}

TEST(ClassifyGame, StandardByTheGameAndBoardTags) {
  const struct {
    const char* Text;
    bool Standard;
  } cases[] = {
      {"GM[Othello]TY[8]", true},
      {"GM[othello]TY[8]", true},
      {"GM[OTHELLO]TY[8]", true},
      {"GM[Othello]TY[8]TY[10]", true},
      {"GM[Othello]TY[8r]", false},
      {"GM[Othello]TY[ 8]", false},
      {"GM[Othello]TY[10]", false},
      {"GM[Othello]TY[s8r18]", false},
      {"GM[Othello]", false},
      {"TY[8]", false},
      {"GM[Othellos]TY[8]", false},
      {"GM[Othell\xEF]TY[8]", false},
      {"GM[Othello]TY[10]TY[8]", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClassifyGame(c.Text) == TGameKind::Standard, c.Standard) << c.Text;
}

TEST(ClassifyGame, TheKindsOfGamesPassedOver) {
  const struct {
    const char* Text;
    TGameKind Kind;
  } cases[] = {
      {"GM[othello]TY[8]", TGameKind::Standard},
      {"GM[Chess]TY[8]", TGameKind::NotOthello},
      {"TY[8]", TGameKind::NotOthello},
      {"GM[Othello]TY[8r]", TGameKind::OtherType},
      {"GM[Othello]TY[s8r18]", TGameKind::OtherType},
      {"GM[Othello]", TGameKind::OtherType},
      {"GM[Othello]TY[ 8]", TGameKind::OtherType},
      {"GM[Othello]TY[10]", TGameKind::OtherBoardSize},
      {"GM[Othello]TY[s10r2]", TGameKind::OtherBoardSize},
      {"GM[Othello]TY[88]", TGameKind::OtherBoardSize},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyGame(c.Text), c.Kind) << c.Text;
}

struct BoardCase {
  const char* Text;
  bool Read;
  TSide Side;
  const char* Diagram;  // '#' for cells left Border
};

TEST(ParseBoard, StartPositions) {
  const BoardCase cases[] = {
      {"8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- *", true,
       TSide::Black, "-------- -------- -------- ---O*--- ---*O--- -------- -------- --------"},
      {"8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- O", true,
       TSide::White, "-------- -------- -------- ---O*--- ---*O--- -------- -------- --------"},
      // Unknown characters (a lower-case o) leave their square Border; any last character but
      // "*" gives White.
      {"8 o------- -------- -------- -------- -------- -------- -------- -------- x", true,
       TSide::White, "#------- -------- -------- -------- -------- -------- -------- --------"},
      {"08x ******** -------- -------- -------- -------- -------- -------- -------- *", true,
       TSide::Black, "******** -------- -------- -------- -------- -------- -------- --------"},
      // No spaces between rows: the characters run on through the frame cells, where they are
      // dropped (the "*" on cell 19, a "-" on 20), and the squares not reached stay Border.
      {"8 --------*------- *", true, TSide::Black,
       "-------- ------## ######## ######## ######## ######## ######## ########"},
      // Extra spaces skip two cells each; nothing lands outside the squares.
      {"8          ---------------------------------------------------------------------- *", true,
       TSide::Black, nullptr},
  };
  for (const BoardCase& c : cases) {
    TBoard board{};
    TSide side = OtherSide(c.Side);
    ASSERT_EQ(ParseBoard(c.Text, side, board), c.Read) << c.Text;
    EXPECT_EQ(side, c.Side) << c.Text;
    for (int cell = 0; cell < BoardCells; ++cell)
      if (!IsPlayingSquare(static_cast<unsigned>(cell))) {
        ASSERT_EQ(board[cell], Border) << c.Text;
      }
    if (c.Diagram) {
      EXPECT_EQ(DiagramOf(board), DiagramOf(BoardFromDiagram(c.Diagram))) << c.Text;
    }
  }
}

TEST(ParseBoard, ASizeOtherThanEightSetsNothing) {
  for (const char* text : {"", "8", "10 ---- *", "x8 ---- *", "-8 ---- *", " 8 ---- *",
                           "99999999999999999999 ---- *"}) {
    TBoard board = BorderBoard();
    TSide side = TSide::White;
    EXPECT_FALSE(ParseBoard(text, side, board)) << text;
    EXPECT_EQ(side, TSide::White);
    EXPECT_EQ(board, BorderBoard());
  }
}

TEST(ParseMove, SquaresAndPasses) {
  const struct {
    const char* Text;
    int Square;
  } cases[] = {
      {"d3", 34},
      {"D3/1.5", 34},
      {"e6", 65},
      {"f5//1.20", 56},
      {"a1", 11},
      {"h8", 88},
      {"pa", 128},
      {"PA", 128},
      {"pass", 128},
      {"Pass/0.1", 128},
      {"xpa", 128},
      {"i9", 99},
      {"a0", 1},
      {"@1", 10},
      {"z9", 116},
      {"\xFF"
       "9",
       25},
      {"f5x", 56},
      {"!0", static_cast<uint8_t>(-31)},
      {"f5pa", 128},  // not the common form: the "PA" after the row still makes a pass
      {"f5/pa", 56},  // after the "/" it does not
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMove(c.Text), c.Square) << c.Text;
}

TEST(ParseMove, ARowThatIsNoDigitIsAFailedNumberConversion) {
  const struct {
    const char* Text;
    const char* Report;
  } cases[] = {
      {"fz",
       "Number conversion failure in ParseMove while reading the move \"fz\".\r\n"
       "\"z\" is not a valid row digit.\r\n"},
      {"f",
       "Number conversion failure in ParseMove while reading the move \"f\".\r\n"
       "The move has no row character.\r\n"},
      {"/pa",
       "Number conversion failure in ParseMove while reading the move \"\".\r\n"
       "The move has no row character.\r\n"},
      {"p/a",
       "Number conversion failure in ParseMove while reading the move \"p\".\r\n"
       "The move has no row character.\r\n"},
      {"/5",  // a digit second, but nothing before the "/"
       "Number conversion failure in ParseMove while reading the move \"\".\r\n"
       "The move has no row character.\r\n"},
  };
  // A damaged move text can be huge: the report shows its start.
  const std::string damaged = "f" + std::string(100, 'z');
  try {
    ParseMove(damaged);
    ADD_FAILURE() << "the damaged move was read";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.Where,
              "ParseMove while reading the move \"f" + std::string(39, 'z') + "...\"");
  }
  for (const auto& c : cases) {
    try {
      ParseMove(c.Text);
      ADD_FAILURE() << c.Text << " was read";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(FailureReport(failure), c.Report);
    }
  }
}

struct ReplayCase {
  const char* Name;
  const char* Text;
  std::vector<int> Moves;
  bool Complete;
};

std::vector<int> StoredMoves(const TGameInfo& game) {
  return std::vector<int>(game.Moves.begin(), game.Moves.begin() + game.MoveCount);
}

TEST(ReplayMoves, FindsTheMovesOfTheExpectedColour) {
  const ReplayCase cases[] = {
      {"the worked example", "PB[x]]B[f5/2.0]W[d6]B[c3]", {56, 64, 33}, false},
      {"passes in any spelling are not stored", "]B[f5]W[pa]B[PA]W[pass/1]B[d6]", {56, 64}, false},
      {"a pass keeps the colours alternating", "]B[f5]W[pa]B[d6]W[c3]", {56, 64, 33}, false},
      {"the other colour's moves before the expected one are skipped",
       "]W[d3]W[e3]B[f5]W[d6]",
       {56, 64},
       false},
      {"the expected colour missing ends the replay", "]B[f5]B[f6]B[f7]", {56}, false},
      {"an empty move tag ends it", "]B[f5]W[]B[c3]W[d6]", {56}, false},
      {"a last move without closing bracket is read to the end", "]B[f5]W[d6", {56, 64}, false},
      {"a move that flips nothing is stored and the turn passes", "]B[a1]W[f4]", {11, 46}, false},
      {"a tag without the closing bracket of the tag before it is not found", "B[f5]", {}, false},
      {"a move onto an occupied square is stored", "]B[d5]W[d4]", {54, 44}, false},
      {"a pass written after the square is a pass", "]B[f5]W[d6pa]B[f6]W[d6]", {56, 66, 64}, false},
  };
  for (const ReplayCase& c : cases) {
    TGameInfo game;
    const TReplay replay = ReplayMoves(c.Text, StandardStart, TSide::Black, game);
    EXPECT_EQ(replay.Complete, c.Complete) << c.Name;
    EXPECT_FALSE(replay.Unreadable) << c.Name;
    EXPECT_EQ(StoredMoves(game), c.Moves) << c.Name;
    EXPECT_EQ(game.BlackDiscs, 0) << c.Name;
  }
}

TEST(ReplayMoves, AGameThatEndsWithEmptySquaresIsComplete) {
  TGameInfo game;
  EXPECT_TRUE(ReplayMoves(Wipeout, StandardStart, TSide::Black, game).Complete);
  EXPECT_EQ(game.MoveCount, 9);
  EXPECT_EQ(game.BlackDiscs, 13);
}

TEST(ReplayMoves, AStartPositionWithoutMovesIsCompleteWithNoMoves) {
  TGameInfo game;
  const TBoard start = BoardFromDiagram("*");
  EXPECT_TRUE(ReplayMoves("", start, TSide::White, game).Complete);
  EXPECT_EQ(game.MoveCount, 0);
  EXPECT_EQ(game.BlackDiscs, 1);
}

TEST(ReplayMoves, AMoveThatIsNoSquareMakesTheGameIncomplete) {
  // Black has no move after the wipeout; a frame cell, 0 or a code of 100 and more stored after
  // it would give a record that readers reject.
  for (const char* extra : {"]W[i1]", "]W[@0]", "]W[z9]"}) {
    TGameInfo game;
    const TReplay replay =
        ReplayMoves(std::string(Wipeout) + extra, StandardStart, TSide::Black, game);
    EXPECT_FALSE(replay.Complete) << extra;
    EXPECT_FALSE(replay.AllSquares) << extra;
    EXPECT_EQ(game.MoveCount, 10) << extra;
    EXPECT_EQ(game.BlackDiscs, 0) << extra;
  }
}

TEST(ReplayMoves, TheSixtyFirstStoredMoveEndsTheReplay) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "]B[a1]W[a1]";
  std::string more = text + "]B[pass]W[f5]B[zz]";  // a pass still reads; f5 would be slot 61
  TGameInfo game;
  EXPECT_FALSE(ReplayMoves(more, StandardStart, TSide::Black, game).Complete);
  EXPECT_EQ(game.MoveCount, 60);
  // The move text at slot 61 is still read, so a bad row there still stops the game.
  TGameInfo failing;
  const std::string damaged = text + "]B[f]";  // BadMove is a view into it
  const TReplay replay = ReplayMoves(damaged, StandardStart, TSide::Black, failing);
  EXPECT_TRUE(replay.Unreadable);
  EXPECT_EQ(replay.BadMove, "f");
}

TEST(ReplayMoves, AnUnreadableMoveStopsTheReplayAndNamesTheText) {
  const struct {
    const char* Text;
    const char* BadMove;
  } cases[] = {{"]B[f5]W[/5]B[c3]", "/5"}, {"]B[f5]W[dz/1]B[c3]", "dz/1"}};
  for (const auto& c : cases) {
    TGameInfo game;
    const TReplay replay = ReplayMoves(c.Text, StandardStart, TSide::Black, game);
    EXPECT_TRUE(replay.Unreadable) << c.Text;
    EXPECT_FALSE(replay.Complete) << c.Text;
    EXPECT_EQ(game.MoveCount, 1) << c.Text;
    EXPECT_EQ(replay.BadMove, c.BadMove) << c.Text;
  }
}

// The replay as plainly as it can be written: the tag of the colour to move searched from the
// rest, its value up to the next "]" or the end, ParseMove, the 10x10 rules.
struct TPlainReplay {
  bool Failed = false;
  bool Complete = false;
  std::vector<int> Moves;
  int BlackDiscs = 0;
};

TPlainReplay PlainReplay(std::string_view text, const TBoard& start, TSide sideToMove) {
  TPlainReplay r;
  TBoard board = start;
  TCell mover = CellOf(sideToMove);
  bool allSquares = true;
  size_t rest = 0;
  for (;;) {
    const size_t at = text.find(mover == Black ? "]B[" : "]W[", rest);
    if (at == std::string_view::npos) break;
    const size_t close = text.find(']', at + 3);
    const size_t end = close == std::string_view::npos ? text.size() : close;
    if (end == at + 3) break;
    TSquare move{};
    try {
      move = ParseMove(text.substr(at + 3, end - at - 3));
    } catch (const RunFailure&) {
      r.Failed = true;
      return r;
    }
    rest = end;
    if (move != PassSquare) {
      if (r.Moves.size() == MaxMoves) break;
      PlayMove(board, mover, Opponent(mover), move);
      r.Moves.push_back(move);
      allSquares = allSquares && IsPlayingSquare(move);
    }
    mover = Opponent(mover);
    if (rest == text.size()) break;
  }
  r.Complete =
      allSquares && CountMoves(board, mover) == 0 && CountMoves(board, Opponent(mover)) == 0;
  if (r.Complete) r.BlackDiscs = CountBlack(board);
  return r;
}

testing::AssertionResult SameAsPlainReplay(std::string_view text) {
  const TPlainReplay expected = PlainReplay(text, StandardStart, TSide::Black);
  TGameInfo game;
  const TReplay replay = ReplayMoves(text, StandardStart, TSide::Black, game);
  const bool complete = replay.Complete;
  if (replay.Unreadable) {
    if (expected.Failed) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "failed, the plain replay did not";
  }
  if (expected.Failed) return testing::AssertionFailure() << "the plain replay failed, it did not";
  if (complete != expected.Complete || StoredMoves(game) != expected.Moves ||
      game.BlackDiscs != expected.BlackDiscs)
    return testing::AssertionFailure()
           << "complete " << complete << " instead of " << expected.Complete << ", "
           << game.MoveCount << " moves instead of " << expected.Moves.size() << ", "
           << int{game.BlackDiscs} << " black discs instead of " << expected.BlackDiscs;
  return testing::AssertionSuccess();
}

// Random legal games written in every style of move value (short, with evaluation and time,
// longer than 32 bytes, passes, upper case, odd texts, stray tags), so that values end at every
// offset from the tag; each text, and every prefix of it as a view into the whole text (bytes
// follow its end), reads as the plain replay reads it.
TEST(ReplayMoves, EveryValueLengthAndEveryEndReadAsPlainly) {
#ifdef NDEBUG
  constexpr int Games = 60;
#else
  constexpr int Games = 6;
#endif
  std::mt19937 random(12);
  const auto draw = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int n = 0; n < Games; ++n) {
    std::string text = "GM[Othello]PB[a]PW[b]";
    TBoard board = StandardStart;
    TCell mover = Black;
    for (int passes = 0; passes < 2; mover = Opponent(mover)) {
      std::vector<TSquare> legal;
      for (unsigned code = 11; code <= 88; ++code) {
        TBoard tried = board;
        if (IsPlayingSquare(code) && board[code] == Empty)
          PlayMove(tried, mover, Opponent(mover), static_cast<TSquare>(code));
        if (tried != board) legal.push_back(static_cast<TSquare>(code));
      }
      std::string value;
      if (legal.empty()) {
        ++passes;
        constexpr const char* Passes[] = {"pass", "PA", "Pa", "pA/0.00/1.25", "pass//0.00", "xpa"};
        value = Passes[draw(6)];
      } else {
        passes = 0;
        const TSquare move = legal[draw(static_cast<unsigned>(legal.size()))];
        PlayMove(board, mover, Opponent(mover), move);
        value = {static_cast<char>((draw(4) ? 'a' : 'A') + move % 10 - 1),
                 static_cast<char>('0' + move / 10)};
      }
      switch (draw(8)) {
        case 0:
          break;
        case 1:
          value += "//1.20";
          break;
        case 2:
          value += "/-28.83/0.92";
          break;
        case 3:
          value += "/" + std::string(draw(40), '7');
          break;
        case 4:
          value += std::string(draw(3), ' ');
          break;
        default:
          value += "/" + std::to_string(draw(100)) + "." + std::to_string(draw(100));
          break;
      }
      if (draw(50) == 0) text += "]C[" + std::string(draw(20), 'x');
      if (draw(400) == 0) value = draw(2) ? "x" : "";  // a failure, an early end
      text += std::string("]") + (mover == Black ? "B[" : "W[") + value;
    }
    text += "]";
    ASSERT_TRUE(SameAsPlainReplay(text)) << text;
    for (size_t length = 0; length < text.size(); ++length)
      ASSERT_TRUE(SameAsPlainReplay(std::string_view(text).substr(0, length)))
          << text.substr(0, length);
  }
}

// FindTag against std::string_view::find on texts of a few bytes that make near misses common,
// from every start (so that every match falls at every offset of a 16-byte step).
TEST(FindTag, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(13);
  const auto draw = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  constexpr std::string_view Alphabet = "][BWPO";
  for (int n = 0; n < 300; ++n) {
    std::string text(draw(90), ' ');
    for (char& c : text) c = Alphabet[draw(static_cast<unsigned>(Alphabet.size()))];
    std::string name(1 + draw(4), ' ');
    for (char& c : name) c = Alphabet[draw(static_cast<unsigned>(Alphabet.size()))];
    const std::string needle = name + "[";
    for (size_t from = 0; from <= text.size(); ++from) {
      const std::string_view rest = std::string_view(text).substr(from);
      ASSERT_EQ(FindTag(rest, name), rest.find(needle)) << "\"" << rest << "\", " << name;
    }
  }
}

// FindByte against std::string_view::find, from every start, the byte wanted at every offset of
// the 16- and 8-byte steps and bytes above 0x7F among the others.
TEST(FindByte, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(17);
  const auto draw = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  constexpr std::string_view Alphabet = "]x[\xE9\x80/";
  for (int n = 0; n < 300; ++n) {
    std::string text(draw(70), ' ');
    for (char& c : text) c = Alphabet[draw(static_cast<unsigned>(Alphabet.size()))];
    const char wanted = Alphabet[draw(static_cast<unsigned>(Alphabet.size()))];
    for (size_t from = 0; from <= text.size(); ++from) {
      const size_t plain = std::string_view(text).find(wanted, from);
      ASSERT_EQ(FindByte(text, from, wanted), plain == std::string_view::npos ? text.size() : plain)
          << "\"" << text << "\" from " << from << " for " << int{wanted};
    }
  }
}

// FindLineEnd against the byte loop, from every start: LF and byte 26 at every offset of the
// 32- and 16-byte steps and of the bytes after them, alone, together, or not at all, among bytes
// one off from either (\t, \v, \x19, \x1b) and above 0x7F.
TEST(FindLineEnd, FindsWhatTheByteLoopFinds) {
  std::mt19937 random(19);
  const auto draw = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  constexpr std::string_view Others = "x\t\v\x19\x1b\xE9\x8A";
  constexpr std::string_view Ends = "\n\x1a";
  for (int n = 0; n < 400; ++n) {
    std::string text(draw(100), ' ');
    for (char& c : text) c = Others[draw(static_cast<unsigned>(Others.size()))];
    for (unsigned ends = draw(3); ends > 0 && !text.empty(); --ends)
      text[draw(static_cast<unsigned>(text.size()))] = Ends[draw(2)];
    for (size_t from = 0; from <= text.size(); ++from) {
      const size_t plain = FindLineEndPlain(text, from);
      ASSERT_EQ(FindLineEnd(text, from), plain) << Hex(text) << " from " << from;
      const size_t found = text.find_first_of(Ends, from);
      ASSERT_EQ(plain, found == std::string::npos ? text.size() : found);
    }
  }
}

// The move tag at the start of the rest, in the forms GGS writes: the fast look reads each where
// SSE2 is there, as the general search does.
TEST(PeekMoveTag, ReadsTheCommonFormsAsTheSearchDoes) {
  const std::string tail(32, 'x');
  const struct {
    std::string Text;
    uint16_t Move;
    size_t End;
  } cases[] = {
      {"]B[f5//1.25]W[", 56, 11},
      {"]B[F5]W[", 56, 5},
      {"]B[d3/1.5]W[", 34, 9},
      {"]B[PA]W[", PassSquare, 5},
      {"]B[pass//0.01]W[", PassSquare, 13},
      {"]B[h8/12.75/3]", 88, 13},
  };
  for (const auto& c : cases) {
    const std::string text = c.Text + tail;
    const TMoveTagRead searched = SearchMoveTag(text, 0, 'B');
    EXPECT_TRUE(searched.Read) << c.Text;
    EXPECT_EQ(searched.Move, c.Move) << c.Text;
    EXPECT_EQ(searched.End, c.End) << c.Text;
    EXPECT_EQ(searched.ValueAt, 3u) << c.Text;
    const TMoveTagRead peeked = PeekMoveTag(text, 0, 'B');
#ifdef __SSE2__
    EXPECT_TRUE(peeked.Read) << c.Text;
#endif
    if (peeked.Read) {
      EXPECT_EQ(peeked.Move, c.Move) << c.Text;
      EXPECT_EQ(peeked.End, c.End) << c.Text;
      EXPECT_EQ(peeked.ValueAt, 3u) << c.Text;
    }
  }
  EXPECT_FALSE(PeekMoveTag("]W[f5]" + tail, 0, 'B').Read);  // the other side's tag
}

// On texts made of the pieces of move tags, from every rest and for both colours: whatever the
// fast look reads, the general search reads the same, and it leaves every other case to it.
TEST(PeekMoveTag, ReadsNothingTheSearchReadsOtherwise) {
  std::mt19937 random(19);
  const auto draw = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  const std::string_view pieces[] = {"]B[", "]W[",  "]",      "f5",    "D3",      "PA",
                                     "pa",  "/",    "//1.25", "/",     "z9",      "a",
                                     "5",   "\xE9", "x",      "]B[f5", "]W[e6//2"};
  size_t peeked = 0;
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    for (unsigned k = 4 + draw(20); k > 0; --k) text += pieces[draw(std::size(pieces))];
    for (size_t rest = 0; rest <= text.size(); ++rest)
      for (const char colour : {'B', 'W'}) {
        const TMoveTagRead fast = PeekMoveTag(text, rest, colour);
        if (!fast.Read) continue;
        ++peeked;
        const TMoveTagRead general = SearchMoveTag(text, rest, colour);
        ASSERT_TRUE(general.Read) << text << " from " << rest;
        ASSERT_EQ(fast.Move, general.Move) << text << " from " << rest;
        ASSERT_EQ(fast.End, general.End) << text << " from " << rest;
        ASSERT_EQ(fast.ValueAt, general.ValueAt) << text << " from " << rest;
      }
  }
#ifdef __SSE2__
  EXPECT_GT(peeked, 3000u);  // the texts reach the fast look often
#endif
}

TEST(LineReader, LinesAcrossBlocksCrAndByte26) {
  const struct {
    std::string Bytes;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb", {"a\r", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\x1a"
       "a\nb",
       {}},
      {"a\nbc\x1a"
       "d\ne",
       {"a", "bc"}},
      {"a\n\x1a", {"a"}},
      {"\n", {""}},
      // A line far longer than the first growth of the buffer that gathers a spanning line.
      {std::string(10000, 'x') + "\n" + std::string(9000, 'y'),
       {std::string(10000, 'x'), std::string(9000, 'y')}},
  };
  for (const auto& c : cases) {
    // Every split into two blocks gives the same lines (every 97th for the long lines).
    const size_t step = c.Bytes.size() > 100 ? 97 : 1;
    for (size_t split = 0; split <= c.Bytes.size(); split += step) {
      std::vector<std::string> lines;
      auto onLine = [&](std::string_view line) { lines.emplace_back(line); };
      TLineReader reader;
      if (FeedLines(reader, std::string_view(c.Bytes).substr(0, split), onLine))
        FeedLines(reader, std::string_view(c.Bytes).substr(split), onLine);
      FinishLines(reader, onLine);
      EXPECT_EQ(lines, c.Lines) << Hex(c.Bytes) << " split at " << split;
    }
  }
}

}  // namespace
