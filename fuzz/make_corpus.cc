// Writes the seed corpus of the fuzz targets: small GGF files of the kinds the converter meets
// (complete games played by the move rules, resigned ones, passes, other games and boards, CR LF,
// a byte 26, split games, odd start positions, damaged moves) and their forms for each target.
//
//   build/fuzz/make_corpus fuzz/corpus
//
// Files are rewritten with the same bytes on every run (fixed seeds); files of other names in
// the corpus folders (the regression inputs of findings) are left alone. The GGF files of
// fuzz_ggf_file come with the block sizes they are read in.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "othello/board.h"
#include "support/random_game.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

namespace fs = std::filesystem;

struct TRandom {
  uint64_t State;
  uint32_t Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(State >> 33);
  }
};

// One game by the move rules from the standard start, random legal moves; 0 marks a pass.
// With `stopAfter` the game is left unfinished after that many turns.
struct TPlayed {
  std::vector<TSquare> Moves;
  int Black = 0;  // Black's discs at the end of the whole game
  bool HasPass = false;
};

TPlayed Play(uint64_t seed, size_t stopAfter = 1000) {
  TRandom random{seed};
  const TPlayedGame whole = PlayRandomGame(StandardStart, TSide::Black,
                                           [&](size_t count) { return random.Next() % count; });
  TPlayed game;
  for (const TPly& ply : whole.Plies) {
    if (game.Moves.size() == stopAfter) break;
    game.Moves.push_back(ply.Square == PassSquare ? TSquare{0} : ply.Square);
    game.HasPass = game.HasPass || ply.Square == PassSquare;
  }
  game.Black = CountBlack(whole.Final);
  return game;
}

const std::string StandardBo =
    "BO[8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- *]";

// The move tags of a played game, in the forms GGS writes (evaluation and time after "/").
std::string MoveTags(const TPlayed& game, uint64_t seed, const char* passText = "pass") {
  TRandom random{seed};
  std::string text;
  for (size_t i = 0; i < game.Moves.size(); ++i) {
    text += i % 2 == 0 ? "B[" : "W[";
    text += game.Moves[i] == 0 ? std::string(passText) : SquareText(game.Moves[i]);
    switch (random.Next() % 4) {
      case 0:
        break;
      case 1:
        text += "/" + std::to_string(random.Next() % 64) + ".00";
        break;
      case 2:
        text += "//" + std::to_string(random.Next() % 30) + ".5";
        break;
      case 3:
        text += "/-3.25/1.02";
        break;
    }
    text += "]";
  }
  return text;
}

std::string Game(const std::string& black, const std::string& white, const std::string& body,
                 const std::string& extra = "") {
  return "(;GM[Othello]PC[GGS/os]DT[2002.05.14_21:13:07.GMT]PB[" + black + "]PW[" + white +
         "]RB[1841.05]RW[1712.12]TI[05:00//02:00]TY[8]" + extra + body + ";)";
}

std::string CompleteGame(uint64_t seed, const std::string& black, const std::string& white,
                         const char* passText = "pass") {
  const TPlayed game = Play(seed);
  const int score = 2 * game.Black - 64;
  return Game(black, white, StandardBo + MoveTags(game, seed, passText),
              "RE[" + std::to_string(score) + ".000]");
}

void Write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_corpus: cannot write %s\n", (dir / name).c_str());
    std::exit(1);
  }
}

// The first game text of a GGF file (what game reading gets), without "(;" and ";)".
std::string FirstGameText(const std::string& file) {
  const size_t open = file.find("(;"), close = file.find(";)");
  if (open == std::string::npos || close == std::string::npos || close < open + 2) return file;
  return file.substr(open + 2, close - open - 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus CORPUS_DIR\n");
    return 2;
  }
  const fs::path root = argv[1];

  // A seed whose random game has a pass in it.
  uint64_t passSeed = 1;
  while (!Play(passSeed).HasPass) ++passSeed;

  std::vector<std::pair<std::string, std::string>> files;
  auto add = [&](const std::string& name, const std::string& bytes) {
    files.emplace_back(name, bytes);
  };

  add("complete-games.ggf", CompleteGame(1, "Alice", "bob") + "\n" +
                                CompleteGame(2, "carol", "Dave") + "\n" +
                                CompleteGame(3, "ALICE", "Carol") + "\n");
  add("resigned.ggf",
      Game("resigner", "winner", StandardBo + MoveTags(Play(4, 20), 4), "RE[-64.000:r]") + "\n" +
          Game("timeout", "winner", StandardBo + MoveTags(Play(5, 41), 5), "RE[+12.000:t]") + "\n");
  add("passes.ggf", CompleteGame(passSeed, "passer", "other", "pass") + "\n" +
                        CompleteGame(passSeed, "passer", "other", "PA") + "\n" +
                        CompleteGame(passSeed, "passer", "other", "pa/0.00/1.0") + "\n");
  add("non-standard.ggf",
      "(;GM[Othello]PB[ten]PW[board]TY[10]BO[10 ---------- *]B[f5];)\n"
      "(;GM[Chess]PB[x]PW[y]TY[8];)\n"
      "(;GM[othello]PB[lower]PW[case]TY[8r]" +
          StandardBo +
          "B[f5];)\n"
          "(;GM[OTHELLO]PB[s8r]PW[y]TY[s8r20]" +
          StandardBo +
          "B[f5];)\n"
          "(;PB[nogm]PW[y]TY[8]" +
          StandardBo + "B[f5];)\n" + CompleteGame(6, "standard", "among them") + "\n");
  add("crlf.ggf", CompleteGame(7, "cr", "lf") + "\r\n" + CompleteGame(8, "lf", "cr") + "\r\n");
  add("ctrl-z.ggf", CompleteGame(9, "before", "z") + "\n" + CompleteGame(10, "same", "line") +
                        "\x1a" + CompleteGame(11, "after", "z") + "\n");
  {
    const std::string game = CompleteGame(12, "split", "game");
    const size_t half = game.find("]B[");
    add("split-game.ggf", game.substr(0, half) + "\n" + game.substr(half) + "\n" + "x" +
                              Game("second", "byte", "") + "(;" + CompleteGame(13, "a", "b") +
                              "\n");
  }
  add("two-per-line.ggf", "xx" + CompleteGame(14, "one", "two") + "yy" +
                              CompleteGame(15, "three", "four") + "\r\n" + "x;)" +
                              CompleteGame(16, "after", "close") + "(;open only\n");
  add("odd-bo.ggf", Game("seven", "x", "BO[7 -------- *]B[f5]") + "\n" +
                        Game("eightx", "x",
                             "BO[8x -------- -------- -------- ---O*--- ---*O--- -------- -------- "
                             "-------- O]W[f5]B[f6]") +
                        "\n" +
                        Game("plus", "x",
                             "BO[+8 -------- -------- -------- ---O*--- ---*O--- -------- -------- "
                             "-------- *]B[f5]") +
                        "\n" + Game("nobo", "x", "B[f5]W[d6]") + "\n" +
                        Game("spaces", "x",
                             "BO[8 --------   -------- -------- ---O*--- ---*O---  -------- "
                             "-------- -------- *]B[f5]") +
                        "\n" +
                        Game("lower-o", "x",
                             "BO[8 -------- -------- -------- ---o*--- ---*O--- -------- -------- "
                             "-------- *]B[f5]") +
                        "\n" + Game("short", "x", "BO[8 ---O*--- *]B[e1]") + "\n" +
                        Game("empty", "x", "BO[]B[f5]") + "\n" +
                        Game("noside", "x", "BO[8 ]B[f5]") + "\n");
  // One colour wiped out with empty squares left; a start where nobody can move; a first move
  // that no turn brings to f5.
  add("short-complete.ggf",
      Game("wipe", "out",
           "BO[8 -------- -------- -------- ---*O--- -------- -------- -------- -------- *]B[f4]") +
          "\n" +
          Game("no", "moves",
               "BO[8 -------- -------- -------- ---**--- -------- -------- -------- -------- O]") +
          "\n" +
          Game("corner", "first",
               "BO[8 -OO*---- -------- -------- -------- -------- -------- -------- -------- "
               "*]B[a1]") +
          "\n");
  add("bad-moves.ggf", Game("bad", "row", StandardBo + "B[f5]W[dx]") + "\n");
  add("short-move.ggf", Game("one", "char", StandardBo + "B[f]") + "\n");
  add("slash-move.ggf", Game("slash", "first", StandardBo + "B[/f5]") + "\n");
  add("outside-moves.ggf", Game("frame", "cell", StandardBo + "B[i1]W[a0]B[j5]W[@9]B[z9]") + "\n" +
                               Game("empty", "tag", StandardBo + "B[f5]W[]B[d3]") + "\n" +
                               Game("unclosed", "tag", StandardBo + "B[f5]W[d6") + "\n" +
                               Game("skipped", "white", StandardBo + "W[d6]W[c3]B[f5]B[f6]") +
                               "\n");
  {
    std::string many;
    for (int i = 0; i < 70; ++i) many += i % 2 ? "W[a1]" : "B[h8]";
    add("too-many-moves.ggf", Game("many", "moves", StandardBo + many) + "\n");
  }
  add("names.ggf", CompleteGame(17, "", "") + "\n" +
                       CompleteGame(18, "a-name-of-nineteen!", "a-name-of-exactly-20") + "\n" +
                       CompleteGame(19, "a name of twenty-five bytes", "Same") + "\n" +
                       CompleteGame(20, "same", "SAME") + "\n" +
                       Game("", "x", StandardBo + "B[f5]") + "\n");
  add("names-case.ggf",
      Game("the quick brown fox jumps over the lazy dog",
           "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", StandardBo + "B[f5]") +
          "\n" + Game("@[\\^_`{|}~\xc4\xe4\xe9", "`{|}~@[\\^_\xe4\xc4\xc9", StandardBo + "B[f5]") +
          "\n");
  add("empty.ggf", "");
  add("only-ctrl-z.ggf", "\x1a(;GM[Othello]TY[8];)\n");
  add("no-final-lf.ggf", CompleteGame(21, "no", "lf"));
  // A line of some 10 KB (a game whose moves follow a thousand passes): read in large blocks, a
  // line that spans several of them grows the carry buffer by more than one step at a time.
  std::string passes;
  for (int i = 0; i < 1000; ++i) passes += "B[pa]W[pa]";
  const std::string longLine =
      "(;GM[Othello]PB[long]PW[line]TY[8]" + StandardBo + passes + MoveTags(Play(25), 25) + ";)\n";
  add("long-line.ggf", longLine);

  const fs::path file = root / "fuzz_ggf_file";
  const fs::path reading = root / "fuzz_game_reading";
  const fs::path lines = root / "fuzz_line_reader";
  // Block sizes for the file target: one size for most (every block of it), a few sizes in turn
  // for some, a small one first and large ones after.
  size_t index = 0;
  for (const auto& [name, bytes] : files) {
    const char small = static_cast<char>(1 + index * 11 % 60);
    std::string sizes =
        index % 3 == 2 ? std::string{'\x03', small, '\x02', '\x81'} : std::string{'\x01', small};
    if (name == "long-line.ggf") sizes = {'\x02', '\x7f', '\x90'};  // 127 bytes, then 4 KiB
    ++index;
    Write(file, name, sizes + bytes);
    const std::string stem = name.substr(0, name.size() - 4);
    Write(reading, stem + ".txt", FirstGameText(bytes));
    Write(lines, stem + ".lines", std::string(1, static_cast<char>(name.size() * 37)) + bytes);
  }
  // The long line in blocks of up to 4 KiB, by several seeds of their sizes.
  for (int k = 0; k < 8; ++k)
    Write(lines, "long-line-" + std::to_string(k) + ".lines",
          std::string(1, static_cast<char>(0x80 + k)) + longLine);
  // "BO" value, zero byte, game text.
  Write(reading, "bo-split-standard.bin",
        std::string("8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- *") +
            '\0' + FirstGameText(CompleteGame(22, "x", "y")));
  Write(reading, "bo-split-white.bin",
        std::string("8 -------- -------- -------- ---O*--- ---*O--- -------- -------- -------- O") +
            '\0' + "]W[f5]B[f4]W[pass]B[e3]");
  Write(reading, "bo-split-border.bin",
        std::string("8 --x----- -------- -------- ---O*--- ---*O--- -------- ----#--- -------- *") +
            '\0' + "]B[d3]W[c3]B[i1]W[h0]");

  // Replay boards: flags, 64 cells (unless the standard start), frame bytes, moves.
  const fs::path replay = root / "fuzz_replay_diff";
  {
    std::string legal(1, '\x03');  // standard start, legal moves
    TRandom random{23};
    for (int i = 0; i < 70; ++i) legal += static_cast<char>(random.Next());
    Write(replay, "standard-legal.bin", legal);

    const TPlayed game = Play(24);
    std::string raw(1, '\x01');  // standard start, the move codes themselves
    for (TSquare move : game.Moves) raw += static_cast<char>(move == 0 ? PassSquare : move);
    Write(replay, "standard-game.bin", raw);

    std::string plain(1, '\x02');  // own board of discs only, legal moves
    for (int i = 0; i < 64; ++i) plain += static_cast<char>(random.Next() % 7);
    for (int i = 0; i < 40; ++i) plain += static_cast<char>(random.Next());
    Write(replay, "board-legal.bin", plain);

    std::string borders(1, '\x26');  // own board with Border squares, legal moves, mover bits
    for (int i = 0; i < 64; ++i) borders += static_cast<char>(random.Next());
    for (int i = 0; i < 40; ++i) borders += static_cast<char>(random.Next());
    Write(replay, "board-borders.bin", borders);

    std::string board(1, '\x2e');  // own board, legal moves, mover bits, frame discs
    for (int i = 0; i < 64; ++i) board += static_cast<char>(random.Next());
    board += "\xff\x3f\x55\x2a";
    for (int i = 0; i < 40; ++i) board += static_cast<char>(random.Next());
    Write(replay, "board-frame-discs.bin", board);

    std::string codes(1, '\x10');  // own board, White first, every code once
    for (int i = 0; i < 64; ++i) codes += static_cast<char>(i % 3 == 0 ? 0 : 3 + i % 4);
    for (int code = 0; code < 256; ++code) codes += static_cast<char>(code);
    Write(replay, "all-codes.bin", codes);

    std::string frame(1, '\x00');  // own board, moves on the inner frame cells
    for (int i = 0; i < 64; ++i) frame += static_cast<char>(random.Next() % 7);
    for (int cell : {19, 20, 29, 30, 39, 40, 49, 50, 59, 60, 69, 70, 79, 80, 10, 89, 9, 90})
      frame += static_cast<char>(cell);
    Write(replay, "frame-moves.bin", frame);
  }

  // Endgames: flags, then the empty squares and the moves of a game, or a board.
  const fs::path solve = root / "fuzz_solve";
  {
    TRandom random{31};
    for (int empties : {4, 8, 12}) {
      std::string game(1, '\x00');
      game += static_cast<char>(empties - 1);
      for (int i = 0; i < 60; ++i) game += static_cast<char>(random.Next());
      Write(solve, "game-" + std::to_string(empties) + ".bin", game);
    }
    std::string board(1, '\x03');  // an arbitrary board, White to move
    for (int i = 0; i < 16; ++i) board += static_cast<char>(random.Next() | 0x11);
    Write(solve, "board.bin", board);
    std::string small(1, '\x05');  // an arbitrary board, the smallest table
    for (int i = 0; i < 16; ++i) small += static_cast<char>(random.Next());
    Write(solve, "board-small-table.bin", small);
  }
  return 0;
}
