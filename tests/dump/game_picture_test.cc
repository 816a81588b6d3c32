// One game as players read it: the transcript and the position after a move, as text and as SVG
// read back as XML, against the board rules; and the games that cannot be pictured.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dump_fixture.h"
#include "dump_parsers.h"

namespace {

using namespace dump_test;

// Turns each move, a column letter followed by a row digit, into the byte a game record stores:
// ten times the row plus the column, both counted from 1. For "f5" that is 10 * 5 + 6 = 56. The
// digit is read as one character, so only rows 1 to 9 can be expressed.
std::vector<uint8_t> MoveCodes(const std::string& moves) {
  std::vector<uint8_t> codes;
  for (const std::string& move : Split(moves))
    codes.push_back(static_cast<uint8_t>(10 * (move[1] - '0') + (move[0] - 'a' + 1)));
  return codes;
}

// The position after the first `count` of `moves`, by the board rules, and the side to move
// ('X', 'O', or '-' when neither can).
std::pair<TBoard, char> Replayed(const std::vector<uint8_t>& moves, size_t count) {
  // `count` must not exceed `moves.size()`, because the loop indexes without a check. The moves
  // are not tested for legality either, so callers pass a game known to be legal.
  TBoard board = StandardStart;
  TSide mover = TSide::Black;
  for (size_t k = 0; k < count; ++k) {
    // The codes hold no entry for a pass, so a pass has to be inferred: a side without a legal
    // move hands the turn over before the next code is played. Without this the disc would go to
    // the wrong colour.
    if (LegalMoves(board, mover).empty()) mover = OtherSide(mover);
    PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), TSquare{moves[k]});
    mover = OtherSide(mover);
  }
  // The same rule is applied once more after the last move, so that the side reported is one that
  // can really move. If the other side has no move either, the game is over and the next line
  // yields '-'.
  if (LegalMoves(board, mover).empty()) mover = OtherSide(mover);
  const char next = LegalMoves(board, mover).empty() ? '-' : mover == TSide::Black ? 'X' : 'O';
  return {board, next};
}

// A legal game with a pass in it, Black's discs as its score; and the square of each move.
struct TPictureGame {
  TGgfGame Game;
  std::vector<uint8_t> Codes;
  size_t PassBefore = 0;  // the move that follows the first pass
};

TPictureGame GameWithAPass() {
  // The search has no upper bound and ends only when some `pick` gives a game whose tags contain a
  // pass.
  for (size_t pick = 0;; ++pick) {
    const TGgfGame game = PlayGame(pick);
    const size_t pass = game.MoveTags.find("PA");
    if (pass == std::string::npos) continue;
    // Two slashes are counted for each move tag, so half the slashes ahead of the first "PA" is
    // the number of moves made before the pass. With 40 slashes, 20 moves come first and
    // `PassBefore` becomes 21.
    const size_t before =
        static_cast<size_t>(std::count(game.MoveTags.begin(),
                                       game.MoveTags.begin() + static_cast<ptrdiff_t>(pass), '/') /
                            2);
    return {game, MoveCodes(game.Moves), before + 1};
  }
}

class PictureTest : public DumpTest {
 protected:
  void SetUp() override {
    DumpTest::SetUp();
    // The game must be chosen before the database is written, since its second record is built
    // from these codes and this score. The one-move record in front makes the tested game number
    // 2, so a picture of the wrong record would show.
    Played = GameWithAPass();
    WriteFile("a.wtb",
              Database(2, GameRecord(0, 0, 10, {56}) +
                              GameRecord(1, 2, static_cast<uint8_t>(Played.Game.BlackDiscs),
                                         Played.Codes, 1)));
    // The record's player numbers 1 and 2 count from zero and so name Alice and the third entry.
    // That name holds the single byte F6, which the tests expect as C3 B6 in UTF-8 output and
    // unchanged in the plain position text.
    WriteFile("p.jou", PlayerFile({"???", "Alice", "B\xF6rje"}));
    WriteFile("t.trn", TournamentFile({"Open", "Cup & <Final>"}));
  }

  // White's name is a parameter because its expected bytes depend on the output's encoding. The
  // score and the theoretical score are the same number here.
  std::string Summary(const std::string& white) const {
    const std::string score = std::to_string(Played.Game.BlackDiscs);
    return "Alice (black) - " + white + " (white), Cup & <Final>, 2002: score " + score +
           ", theoretical " + score;
  }

  TPictureGame Played;
};

TEST_F(PictureTest, TranscriptAsText) {
  std::string expected = Summary("B\xC3\xB6rje") + "\n    a  b  c  d  e  f  g  h\n";
  // Cells are indexed row by row from a1, so d4 is 3 * 8 + 3 = 27. A move code is converted the
  // same way: 56 gives (5 - 1) * 8 + 6 - 1 = 37, which is f5.
  std::vector<std::string> cells(64, "-");
  cells[27] = cells[36] = "O";  // d4, e5
  cells[28] = cells[35] = "X";  // e4, d5
  for (size_t k = 0; k < Played.Codes.size(); ++k)
    cells[(Played.Codes[k] / 10 - 1) * 8 + Played.Codes[k] % 10 - 1] = std::to_string(k + 1);
  for (int row = 0; row < 8; ++row) {
    expected += " " + std::to_string(row + 1);
    for (int column = 0; column < 8; ++column) {
      const std::string& cell = cells[size_t(row * 8 + column)];
      // Each cell is right-aligned in three columns. An 8x8 game has at most 60 moves, so the text
      // is one or two characters long and the subtraction cannot wrap around.
      expected += std::string(3 - cell.size(), ' ') + cell;
    }
    expected += "\n";
  }
  const TDumpResult result = RunDump({"--game=2", "a.wtb", "p.jou", "t.trn"}, "C.UTF-8");
  EXPECT_EQ(result.Stdout, expected);
  EXPECT_EQ(result.Stderr, "");
  EXPECT_EQ(result.ExitStatus, 0);
}

// The position after every move of the game, the start, the move after a pass and the end
// included, against the board rules.
TEST_F(PictureTest, PositionsAsText) {
  for (size_t count = 0; count <= Played.Codes.size(); ++count) {
    SCOPED_TRACE(count);
    const auto [board, next] = Replayed(Played.Codes, count);
    // The start has no last move, so `count` 0 must be kept away from the index `count - 1`.
    const std::string moveName = count == 0 ? "" : SquareText(TSquare{Played.Codes[count - 1]});
    std::string expected =
        Summary("B\xF6rje") + "\n" +
        (count == 0 ? "the start" : "after move " + std::to_string(count) + " (" + moveName + ")") +
        ": " +
        (next == 'X'   ? "Black to move"
         : next == 'O' ? "White to move"
                       : "neither side can move") +
        "\n   a b c d e f g h\n";
    int black = 0, white = 0;
    for (int row = 1; row <= 8; ++row) {
      expected += " " + std::to_string(row);
      for (int column = 1; column <= 8; ++column) {
        const TCell cell = board[SquareAt(row, column)];
        black += cell == Black;
        white += cell == White;
        expected += cell == Black ? " X" : cell == White ? " O" : " -";
      }
      expected += " " + std::to_string(row) + "\n";
    }
    expected +=
        "   a b c d e f g h\nX " + std::to_string(black) + ", O " + std::to_string(white) + "\n";
    const TDumpResult result =
        RunDump({"--board", "2:" + std::to_string(count), "a.wtb", "p.jou", "t.trn"});
    EXPECT_EQ(result.Stdout, expected);
    EXPECT_EQ(result.ExitStatus, 0);
  }
  // Confirms that the chosen game runs until neither side can move, so the loop's last round did
  // cover that wording.
  EXPECT_EQ(Replayed(Played.Codes, Played.Codes.size()).second, '-');
}

// The SVG pictures read back as XML: the board's coordinates, each disc where the board rules
// put it, each move number on its square, the summary as the title.
TEST_F(PictureTest, SvgPictures) {
  // The expectations do not stop the test, so an unreadable picture still returns whatever was
  // parsed and the later comparisons report it too.
  const auto read = [&](const std::vector<std::string>& args) {
    const TDumpResult result = RunDump(args);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_TRUE(dump_parsers::IsUtf8(result.Stdout));
    dump_parsers::TXml svg;
    std::string error;
    EXPECT_TRUE(dump_parsers::TXmlReader(result.Stdout).Read(svg, error)) << error;
    return svg;
  };
  // The squares by the centres of their coordinates: column letters above, row numbers beside.
  struct TSquares {
    std::map<std::string, int> Column, Row;
    std::string Title;
    std::map<int, std::string> Discs, Moves;  // by square index, row by row from a1
  };
  const auto squares = [](const dump_parsers::TXml& svg) {
    TSquares out;
    EXPECT_EQ(svg.Name, "svg");
    EXPECT_EQ(svg.Attribute("xmlns"), "http://www.w3.org/2000/svg");
    // The labels are gathered in a pass of their own, because discs and move numbers can be placed
    // only once both maps are full. This way the order of elements in the picture does not matter.
    for (const auto& child : svg.Children)
      if (child.Attribute("class") == "coordinate") {
        // A letter's x identifies a column and a number's y identifies a row, both stored from
        // zero. The keys are the attribute texts themselves, so a disc must spell its centre
        // exactly as the labels do.
        const bool letter = std::isalpha(static_cast<unsigned char>(child.Text[0]));
        (letter ? out.Column : out.Row)[child.Attribute(letter ? "x" : "y")] =
            letter ? child.Text[0] - 'a' : std::stoi(child.Text) - 1;
      } else if (child.Name == "title") {
        out.Title = child.Text;
      }
    // Two labels sharing a coordinate would collapse into one key, so eight entries also means
    // eight distinct positions.
    EXPECT_EQ(out.Column.size(), 8u);
    EXPECT_EQ(out.Row.size(), 8u);
    for (const auto& child : svg.Children) {
      const bool disc = child.Name == "circle", move = child.Attribute("class") == "move";
      if (!disc && !move) continue;
      const std::string x = child.Attribute(disc ? "cx" : "x"),
                        y = child.Attribute(disc ? "cy" : "y");
      EXPECT_TRUE(out.Column.count(x) && out.Row.count(y)) << x << "," << y;
      // Looking up an unknown coordinate inserts zero, so a misplaced element counts as column a
      // or row 1 after the expectation above has already failed.
      const int index = out.Row[y] * 8 + out.Column[x];
      if (disc) {
        EXPECT_TRUE(child.Attribute("class") == "disc black" ||
                    child.Attribute("class") == "disc white");
        out.Discs[index] = child.Attribute("class") == "disc black" ? "X" : "O";
      } else {
        out.Moves[index] = child.Text;
      }
    }
    return out;
  };

  const TSquares transcript = squares(read({"--game=2", "--svg", "a.wtb", "p.jou", "t.trn"}));
  EXPECT_EQ(transcript.Title, Summary("B\xC3\xB6rje"));
  // The transcript shows only the four starting discs; the moves appear as numbers on their
  // squares.
  EXPECT_EQ(transcript.Discs,
            (std::map<int, std::string>{{27, "O"}, {28, "X"}, {35, "X"}, {36, "O"}}));
  std::map<int, std::string> moves;
  for (size_t k = 0; k < Played.Codes.size(); ++k)
    moves[(Played.Codes[k] / 10 - 1) * 8 + Played.Codes[k] % 10 - 1] = std::to_string(k + 1);
  EXPECT_EQ(transcript.Moves, moves);

  // Stopping at `PassBefore` includes the move made right after the pass, the first point where a
  // missed pass would put down a disc of the wrong colour.
  for (const size_t count : {size_t{0}, Played.PassBefore, Played.Codes.size()}) {
    SCOPED_TRACE(count);
    const TSquares position =
        squares(read({"--board=2:" + std::to_string(count), "--svg", "a.wtb", "p.jou", "t.trn"}));
    const TBoard board = Replayed(Played.Codes, count).first;
    std::map<int, std::string> discs;
    for (int index = 0; index < 64; ++index) {
      const TCell cell = board[SquareAt(index / 8 + 1, index % 8 + 1)];
      if (cell != Empty) discs[index] = cell == Black ? "X" : "O";
    }
    EXPECT_EQ(position.Discs, discs);
    EXPECT_TRUE(position.Moves.empty());
    // Only the start of the title is checked; what follows the semicolon is left open.
    EXPECT_TRUE(position.Title.starts_with(Summary("B\xC3\xB6rje") + "; ")) << position.Title;
  }
}

TEST_F(DumpTest, PicturesOfOddGames) {
  // Game 1 plays f5 twice, and game 2 answers f5 with a1, a free square where White turns over
  // nothing. No player or tournament files are given, so the expected summaries fall back to
  // numbers.
  WriteFile("a.wtb", Database(2, GameRecord(0, 0, 10, {56, 56}) + GameRecord(0, 0, 10, {56, 11})));
  // The 10x10 codes step by 12 for each row: a1 is 12 + 1 = 13, g5 is 5 * 12 + 7 = 67 and j10 is
  // 10 * 12 + 10 = 130.
  WriteFile("b.wtb", Database(1, GameRecord10(0, 0, 51, {13, 67, 130}), 10));
  // The cases also fix how far checking goes. Position 2:1 is drawn although the game's second
  // move is illegal, since only the moves asked for are replayed. Request 1:3 reports the game's
  // length rather than its repeated square. The 10x10 transcript accepts a1 as a first move,
  // though it turns over nothing.
  const struct {
    std::vector<std::string> Args;
    std::string Stdout, Stderr;
    int ExitStatus;
  } cases[] = {
      {{"--game=3", "a.wtb"}, "", "wthor-dump: a.wtb: no game 3: the database holds 2 games\n", 1},
      {{"--game=1", "a.wtb"},
       "",
       "wthor-dump: a.wtb: game 1: move 2 (f5) falls on a square already taken\n",
       1},
      {{"--board=2:2", "a.wtb"},
       "",
       "wthor-dump: a.wtb: game 2: move 2 (a1) cannot be played by White\n",
       1},
      {{"--board=2:1", "a.wtb"},
       "player 0 (black) - player 0 (white), tournament 0, 2002: score 10, theoretical 10\n"
       "after move 1 (f5): White to move\n"
       "   a b c d e f g h\n 1 - - - - - - - - 1\n 2 - - - - - - - - 2\n 3 - - - - - - - - 3\n"
       " 4 - - - O X - - - 4\n 5 - - - X X X - - 5\n 6 - - - - - - - - 6\n"
       " 7 - - - - - - - - 7\n 8 - - - - - - - - 8\n   a b c d e f g h\nX 4, O 1\n",
       "",
       0},
      {{"--board=1:3", "a.wtb"},
       "",
       "wthor-dump: a.wtb: game 1: move 3 asked for, but the game has 2 moves\n",
       1},
      {{"--board=1:0", "b.wtb"},
       "",
       "wthor-dump: b.wtb: '--board' replays games of the 8x8 board only\n",
       1},
      // 10x10: the four discs of its centre, a1..j10.
      {{"--game=1", "b.wtb"},
       "player 0 (black) - player 0 (white), tournament 0, 2002: score 51, theoretical 51\n"
       "    a  b  c  d  e  f  g  h  i  j\n"
       " 1  1  -  -  -  -  -  -  -  -  -\n 2  -  -  -  -  -  -  -  -  -  -\n"
       " 3  -  -  -  -  -  -  -  -  -  -\n 4  -  -  -  -  -  -  -  -  -  -\n"
       " 5  -  -  -  -  O  X  2  -  -  -\n 6  -  -  -  -  X  O  -  -  -  -\n"
       " 7  -  -  -  -  -  -  -  -  -  -\n 8  -  -  -  -  -  -  -  -  -  -\n"
       " 9  -  -  -  -  -  -  -  -  -  -\n10  -  -  -  -  -  -  -  -  -  3\n",
       "",
       0},
  };
  for (const auto& c : cases) {
    // Every case needs at least two arguments, the option and a file, for this label.
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    const TDumpResult result = RunDump(c.Args);
    EXPECT_EQ(result.Stdout, c.Stdout);
    EXPECT_EQ(result.Stderr, c.Stderr);
    EXPECT_EQ(result.ExitStatus, c.ExitStatus);
  }
}

}  // namespace
