// The parallel scan against the sequential one: generated archives read with one job and with
// several must give the same games in the same order, and the same run: report, database,
// player file, and the same failure at the same place.
#include "ggf/parallel_scan.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/player_key.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/memory_sink.h"
#include "othello/board.h"
#include "run/conversion.h"
#include "run/jobs.h"
#include "run_fixture.h"
#include "support/random_game.h"
#include "support/squares.h"

namespace {

using namespace wthorize;

// Generated archives.

struct TArchiveShape {
  int Games = 3000;
  int Names = 300;
  int NormalisationFailures = 0;  // complete games from a start whose first move is a1
  bool CrLf = false;
  bool LongLine = false;  // one line of a thousand games, one of 600 KB without ";)"
  bool Byte26 = false;    // in the middle: what follows is never read
  bool NoLastLineFeed = false;
  uint64_t Seed = 1;
};

class TArchiveWriter {
 public:
  explicit TArchiveWriter(const TArchiveShape& shape) : Shape(shape), Random(shape.Seed) {
    for (int i = 0; i < shape.Names; ++i) {
      std::string name = "p" + std::to_string(i) + std::string(Random() % 24, 'x');
      if (Random() % 3 == 0) name[0] = 'P';
      Names.push_back(name);
    }
  }

  std::string Archive() {
    std::string text;
    int games = 0;
    bool longLine = false, junk = false, byte26 = false;
    while (games < Shape.Games) {
      if (Shape.LongLine && !longLine && games >= Shape.Games / 3) {
        longLine = true;
        for (int i = 0; i < 1000; ++i) text += Game();
      } else {
        for (int i = int(Random() % 4); i > 0; --i, ++games) {
          if (Random() % 5 == 0) text += " junk ";
          text += Game();
        }
      }
      if (Shape.LongLine && !junk && games >= Shape.Games / 2) {
        junk = true;
        text += "(;" + std::string(600000, 'z');
      }
      if (Shape.Byte26 && !byte26 && games >= 2 * Shape.Games / 3) {
        byte26 = true;
        text += "(;GM[Othello]\x1aTY[8];)";
      }
      text += Shape.CrLf ? "\r\n" : "\n";
    }
    for (int i = 0; i < Shape.NormalisationFailures; ++i)
      text.insert(text.find('\n', Random() % text.size()) + 1, CornerStart() + "\n");
    if (Shape.NoLastLineFeed) text += Game();
    return text;
  }

 private:
  std::string Name() { return Names[Random() % Names.size()]; }

  // Mostly complete standard games with random legal moves (passes written out), some stopped
  // early, some of other kinds or sizes.
  std::string Game() {
    const int kind = int(Random() % 20);
    std::string type = "8";
    if (kind == 0) type = "8r";
    if (kind == 1) type = "10";
    std::string text = "(;GM[" +
                       std::string(kind == 2      ? "Chess"
                                   : Random() % 2 ? "Othello"
                                                  : "othello") +
                       "]PC[GGS/os]PB[" + Name() + "]PW[" + Name() + "]TY[" + type +
                       "]BO[8 -------- -------- -------- ---O*--- ---*O--- -------- -------- "
                       "-------- *";
    const bool stopsEarly = Random() % 5 == 0;
    TBoard board = StandardStart;
    TSide mover = TSide::Black;
    for (;;) {
      const std::vector<TSquare> moves = LegalMoves(board, mover);
      const char* tag = mover == TSide::Black ? "]B[" : "]W[";
      if (moves.empty()) {
        if (LegalMoves(board, OtherSide(mover)).empty()) break;
        text += tag + std::string(Random() % 2 ? "pa" : "PASS");
        mover = OtherSide(mover);
        continue;
      }
      if (stopsEarly && Random() % 30 == 0) break;
      const TSquare square = moves[Random() % moves.size()];
      PlayMove(board, CellOf(mover), CellOf(OtherSide(mover)), square);
      text += tag + SquareText(square) + (Random() % 2 ? "//1.25" : "");
      mover = OtherSide(mover);
    }
    return text + "];)";
  }

  // Black takes a1 and wipes White out: complete, and no symmetry brings a1 to f5.
  std::string CornerStart() {
    return "(;GM[Othello]PB[" + Name() + "]PW[" + Name() +
           "]TY[8]BO[8 -O*----- -------- -------- -------- -------- -------- -------- -------- "
           "*]B[a1];)";
  }

  TArchiveShape Shape;
  std::mt19937_64 Random;
  std::vector<std::string> Names;
};

std::string Archive(const TArchiveShape& shape) { return TArchiveWriter(shape).Archive(); }

// Makes the move text of one move tag of a standard game in the second half unreadable ("d3"
// becomes "dx"), in place.
void Damage(std::string& text, uint64_t seed) {
  std::mt19937_64 random(seed);
  for (size_t at = text.find("]W[", text.size() / 2 + random() % (text.size() / 4));;
       at = text.find("]W[", at + 1)) {
    const size_t start = text.rfind("(;", at);
    const std::string_view before(text.data() + start, at - start);  // of the same game
    if (text[at + 3] == 'p' || text[at + 3] == 'P' || before.find("TY[8]") == before.npos ||
        before.find("Chess") != before.npos)
      continue;
    text[at + 4] = 'x';
    return;
  }
}

std::string Damaged(std::string text, uint64_t seed) {
  Damage(text, seed);
  return text;
}

// The scan alone, every field of every game handed to the sink.

std::string Describe(const TGameRead& read) {
  std::string text = std::to_string(int(read.Kind)) + " line " + std::to_string(read.Line);
  if (read.Kind != TGameKind::Standard) return text;
  text += " [" + std::string(read.Game.BlackName) + "][" + std::string(read.Game.WhiteName) + "] " +
          std::to_string(read.Game.MoveCount) + " moves, " + std::to_string(read.Game.BlackDiscs) +
          " black:";
  for (TSquare move : read.Game.Moves) text += " " + std::to_string(move);
  text += " complete " + std::to_string(read.Replay.Complete) +
          std::to_string(read.Replay.AllSquares) + " unreadable " +
          std::to_string(read.Replay.Unreadable) + " [" + std::string(read.Replay.BadMove) +
          "] to f5 " + (read.ToF5 ? std::to_string(int(*read.ToF5)) : "none");
  return text;
}

struct TScanOutcome {
  std::vector<std::string> Games;
  int32_t Count = -1;
  std::string Failure;  // the report of a RunFailure, or what the sink threw

  bool operator==(const TScanOutcome&) const = default;
};

void PrintTo(const TScanOutcome& outcome, std::ostream* out) {
  *out << outcome.Count << " complete, failure \"" << outcome.Failure << "\", "
       << outcome.Games.size() << " games";
  for (size_t i = 0; i < outcome.Games.size() && i < 8; ++i) *out << "\n  " << outcome.Games[i];
}

struct TSinkStop {
  size_t At;
};

// The threads of this process.
size_t ThreadCount() {
  // A sanitizer starts a thread of its own along with the first thread of the process.
  [[maybe_unused]] static const bool started = (std::thread([] {}).join(), true);
  size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// The threads once those joined are gone: a thread joined may still be listed for a moment
// while the kernel reaps it, so a thread counts as left behind only when it stays.
size_t ThreadCountSettled(size_t expected) {
  size_t count = ThreadCount();
  for (int i = 0; i < 2000 && count > expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = ThreadCount();
  }
  return count;
}

// Scans `stream` with `jobs` (1: the sequential scan); the sink throws at game `stopAt`.
TScanOutcome Scan(TInputStream& stream, unsigned jobs, size_t batchBytes,
                  size_t stopAt = SIZE_MAX, bool countThreads = true,
                  size_t longLine = LongLineBytes) {
  TScanOutcome outcome;
  const size_t threadsBefore = ThreadCount();
  const TGameSink sink = [&](const TGameRead& read) {
    if (outcome.Games.size() == stopAt) throw TSinkStop{stopAt};
    outcome.Games.push_back(Describe(read));
  };
  try {
    outcome.Count = jobs == 1 ? ScanGgfInput(stream, sink, longLine)
                              : ScanGgfInputParallel(stream, sink, jobs, batchBytes);
  } catch (const RunFailure& failure) {
    outcome.Failure = FailureReport(failure);
  } catch (const TSinkStop& stop) {
    outcome.Failure = "sink stopped at " + std::to_string(stop.At);
  }
  if (countThreads) {
    EXPECT_EQ(ThreadCountSettled(threadsBefore), threadsBefore);
  }
  return outcome;
}

TScanOutcome ScanText(std::string_view text, const std::vector<size_t>& cuts, unsigned jobs, size_t batchBytes, size_t stopAt = SIZE_MAX,
                      size_t longLine = LongLineBytes) {
  TInputStream stream = MemoryInputStream(text, cuts);
  return Scan(stream, jobs, batchBytes, stopAt, true, longLine);
}

// The sequential scan with lines longer than `longLine` cut piece by piece.
TScanOutcome ScanInPieces(std::string_view text, const std::vector<size_t>& cuts,
                          size_t longLine) {
  return ScanText(text, cuts, 1, 0, SIZE_MAX, longLine);
}

TArchiveShape EveryFeature() {
  TArchiveShape shape;
  shape.Games = 600;
  shape.Names = 40;
  shape.NormalisationFailures = 5;
  shape.LongLine = true;
  shape.Byte26 = true;
  shape.NoLastLineFeed = true;
  shape.CrLf = true;
  return shape;
}

TEST(ParallelScan, HandsTheSameGamesInTheSameOrderForEveryBatchSize) {
  TArchiveShape shape = EveryFeature();
  shape.Byte26 = false;
  const std::string text = Archive(shape);
  const std::vector<size_t> cuts = {4093, 1, 70000};
  const TScanOutcome expected = ScanText(text, cuts, 1, 0);
  ASSERT_GT(expected.Count, 300);
  // The line of a thousand games, and what the sink got of it.
  ASSERT_GT(expected.Games.size(), 900u);
  for (size_t longLine : {size_t{0}, size_t{1}, size_t{100}, size_t{5000}})
    EXPECT_EQ(ScanInPieces(text, cuts, longLine), expected) << "long line " << longLine;
  for (size_t batchBytes : {size_t{1}, size_t{2}, size_t{7}, size_t{100}, size_t{4096},
                            size_t{65536}, ParallelBatchBytes}) {
    for (unsigned jobs : {2u, 3u, 8u}) {
      SCOPED_TRACE("batch " + std::to_string(batchBytes) + ", jobs " + std::to_string(jobs));
      EXPECT_EQ(ScanText(text, cuts, jobs, batchBytes), expected);
    }
  }
}

TEST(ParallelScan, LineEndsAndByte26AtEveryKindOfPlace) {
  const std::string game =
      "(;GM[Othello]PB[a]PW[b]TY[8]]B[d3]W[c3]B[b3]W[d2]B[e1]W[d6]B[d7]W[e3]B[f4];)";
  const std::string cases[] = {
      "",
      "\n",
      "\n\n\n",
      game,
      game + "\n",
      game + "\r\n" + game,
      "\n" + game + "\n\n" + game + game + "\n",
      game + "\x1a" + game,
      game + "\n" + game.substr(0, 30) + "\x1a" + game.substr(30) + "\n" + game,
      "\x1a" + game,
      game + "\n\x1a",
      std::string(5000, '(') + game + "\n" + game,
  };
  for (const std::string& base : cases) {
    // Behind enough lines, the case also lands in batches that the threads read.
    for (const std::string& text : {base, std::string(20, '\n') + base}) {
      for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, {1}, {3, 50}}) {
        const TScanOutcome expected = ScanText(text, cuts, 1, 0);
        for (size_t longLine : {size_t{0}, size_t{2}, size_t{40}})
          EXPECT_EQ(ScanInPieces(text, cuts, longLine), expected)
              << testing::PrintToString(text.substr(0, 200)) << " long line " << longLine;
        for (size_t batchBytes : {size_t{1}, size_t{5}, size_t{64}, ParallelBatchBytes}) {
          SCOPED_TRACE(testing::PrintToString(text.substr(0, 200)) + " batch " +
                       std::to_string(batchBytes));
          EXPECT_EQ(ScanText(text, cuts, 3, batchBytes), expected);
        }
      }
    }
  }
}

TEST(ParallelScan, TheSinksExceptionStopsEveryThreadAndLeavesAsItIs) {
  const std::string text = Archive(EveryFeature());
  const std::vector<size_t> cuts = {65536};
  const size_t games = ScanText(text, cuts, 1, 0).Games.size();
  for (size_t stopAt : {size_t{0}, size_t{1}, size_t{57}, size_t{700}, games - 3, games - 1}) {
    const TScanOutcome expected = ScanText(text, cuts, 1, 0, stopAt);
    ASSERT_EQ(expected.Failure, "sink stopped at " + std::to_string(stopAt));
    for (size_t batchBytes : {size_t{10}, size_t{4096}, ParallelBatchBytes}) {
      for (unsigned jobs : {2u, 8u}) {
        SCOPED_TRACE("stop " + std::to_string(stopAt) + " batch " + std::to_string(batchBytes) +
                     ", jobs " + std::to_string(jobs));
        EXPECT_EQ(ScanText(text, cuts, jobs, batchBytes, stopAt), expected);
      }
    }
  }
}

// The hint of the games to come: told of the games read ahead, each before the sink gets it and in input
// order, with the names' keys in place; and the sink gets what it gets without it, with -j 1
// (the batches on the calling thread) as with threads, a sink that throws included.
TEST(ParallelScan, TheHintOfTheGamesToComeChangesNothing) {
  const std::string text = Archive(EveryFeature());
  const std::vector<size_t> cuts = {4093, 1, 70000};
  for (size_t stopAt : {SIZE_MAX, size_t{57}}) {
    const TScanOutcome expected = ScanText(text, cuts, 1, 0, stopAt);
    for (size_t batchBytes : {size_t{7}, size_t{4096}, ParallelBatchBytes}) {
      for (unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE("stop " + std::to_string(stopAt) + " batch " + std::to_string(batchBytes) +
                     ", jobs " + std::to_string(jobs));
        TScanOutcome outcome;
        std::deque<const char*> told;  // the texts the hint was told of, not yet sunk
        size_t toldCount = 0;
        const TGameSink ahead = [&](const TGameRead& read) {
          told.push_back(read.Text.data());
          ++toldCount;
        };
        const TGameSink sink = [&](const TGameRead& read) {
          if (outcome.Games.size() == stopAt) throw TSinkStop{stopAt};
          outcome.Games.push_back(Describe(read));
          if (!told.empty() && told.front() == read.Text.data()) told.pop_front();
          EXPECT_EQ(read.BlackKey, PlayerKeyOf(read.Game.BlackName));
          EXPECT_EQ(read.WhiteKey, PlayerKeyOf(read.Game.WhiteName));
        };
        TInputStream stream = MemoryInputStream(text, cuts);
        try {
          TParallelScan scan(jobs, batchBytes);
          outcome.Count = scan.Scan(stream, sink, &ahead);
        } catch (const TSinkStop& stop) {
          outcome.Failure = "sink stopped at " + std::to_string(stop.At);
        }
        EXPECT_EQ(outcome, expected);
        if (stopAt == SIZE_MAX) {
          EXPECT_TRUE(told.empty()) << told.size() << " told of and never sunk, or out of order";
          EXPECT_GT(toldCount, 100u);  // not of the games of the long line, cut in pieces
        }
      }
    }
  }
}

// The games the sink gets from `scan`, and what it threw; the sink throws at game `stopAt`.
TScanOutcome ScanWith(TParallelScan& scan, std::string_view text, size_t stopAt = SIZE_MAX) {
  TScanOutcome outcome;
  TInputStream stream = MemoryInputStream(text, {977, 3, 65536});
  const TGameSink sink = [&](const TGameRead& read) {
    if (outcome.Games.size() == stopAt) throw TSinkStop{stopAt};
    outcome.Games.push_back(Describe(read));
  };
  try {
    outcome.Count = scan.Scan(stream, sink);
  } catch (const TSinkStop& stop) {
    outcome.Failure = "sink stopped at " + std::to_string(stop.At);
  }
  return outcome;
}

// One scan for a whole run: its workers, started once, read input after input, whatever became
// of the one before (a sink that threw, a byte 26 with more behind it, an input of one batch or
// none), and each as the plain scan reads it alone.
TEST(ParallelScan, OnePoolReadsInputAfterInputAsEachAlone) {
  TArchiveShape shape = EveryFeature();
  shape.Byte26 = false;
  const std::string whole = Archive(shape);
  shape.Byte26 = true;
  shape.Seed = 3;
  const std::string marked = Archive(shape);
  const std::string game = "(;GM[Othello]PB[a]PW[b]TY[8]]B[d3]W[c3];)\n";
  const struct {
    const std::string* Text;
    size_t StopAt;
  } inputs[] = {{&whole, SIZE_MAX}, {&whole, 300}, {&marked, SIZE_MAX}, {&game, SIZE_MAX},
                {&whole, 0},        {&marked, 5},  {&whole, SIZE_MAX},  {&game, 0}};
  const size_t threadsBefore = ThreadCount();
  for (size_t batchBytes : {size_t{3}, size_t{4096}}) {
    for (unsigned jobs : {2u, 7u}) {
      TParallelScan scan(jobs, batchBytes);
      ASSERT_EQ(scan.Workers(), jobs);
      for (const auto& input : inputs) {
        SCOPED_TRACE("batch " + std::to_string(batchBytes) + ", jobs " + std::to_string(jobs) +
                     ", " + std::to_string(input.Text->size()) + " bytes, stop at " +
                     std::to_string(input.StopAt));
        EXPECT_EQ(ScanWith(scan, *input.Text, input.StopAt),
                  ScanText(*input.Text, {977, 3, 65536}, 1, 0, input.StopAt));
        EXPECT_EQ(ThreadCount(), threadsBefore + jobs);
      }
    }
    EXPECT_EQ(ThreadCountSettled(threadsBefore), threadsBefore);
  }
}

// A stream socket whose peer went away with data of ours unread: every byte sent is read, then
// the read fails (ECONNRESET), partway into the input.
TInputStream SocketThatFailsAfter(const std::string& text, std::thread& writer) {
  int fds[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_EQ(write(fds[0], "?", 1), 1);
  writer = std::thread([peer = fds[1], &text] {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(peer, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(peer);
  });
  return FileInputStream(TInputFile(TUniqueFd(fds[0]), "socket.ggf"));
}

TEST(ParallelScan, AReadThatFailsPartwaySurfacesAfterEveryWholeLineBeforeIt) {
  TArchiveShape shape;
  shape.Games = 300;
  // The last line has no LF when the read fails: it is not read.
  const std::string text = Archive(shape) + "(;GM[Othello]PB[last]TY[8];)";
  std::vector<TScanOutcome> outcomes;
  for (unsigned jobs : {1u, 2u, 8u}) {
    std::thread writer;
    TInputStream stream = SocketThatFailsAfter(text, writer);
    outcomes.push_back(Scan(stream, jobs, 1000, SIZE_MAX, false));
    writer.join();
  }
  EXPECT_NE(outcomes[0].Failure.find("reading \"socket.ggf\""), std::string::npos)
      << outcomes[0].Failure;
  EXPECT_GT(outcomes[0].Games.size(), 250u);
  EXPECT_EQ(outcomes[0].Games.back().find("[last]"), std::string::npos);
  EXPECT_EQ(outcomes[1], outcomes[0]);
  EXPECT_EQ(outcomes[2], outcomes[0]);
}

// The whole run.

struct TRunOutcome {
  std::string Report;
  std::string Database;
  std::string Players;

  bool operator==(const TRunOutcome&) const = default;
};

void PrintTo(const TRunOutcome& outcome, std::ostream* out) {
  *out << "report " << testing::PrintToString(outcome.Report) << ", database of "
       << outcome.Database.size() << " bytes, player file of " << outcome.Players.size()
       << " bytes";
}

TRunOutcome Convert(const std::vector<TInput>& inputs, TRunOptions options, unsigned jobs) {
  TRunOutcome outcome;
  options.Jobs = jobs;
  CaptureConsole(&outcome.Report);
  TMemorySink database, players;
  try {
    RunConversion(inputs, {&database, &players}, options);
  } catch (const RunFailure& failure) {
    outcome.Report += FailureReport(failure);
  }
  outcome.Database = database.Bytes();
  outcome.Players = players.Bytes();
  CaptureConsole(nullptr);
  return outcome;
}

// Converts with one job and with several: everything the run leaves must be the same.
void ExpectSameRuns(const std::vector<TInput>& inputs, const TRunOptions& options = {}) {
  const TRunOutcome expected = Convert(inputs, options, 1);
  for (unsigned jobs : {2u, 3u, 8u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    EXPECT_EQ(Convert(inputs, options, jobs), expected);
  }
}

TEST(ParallelRun, GeneratedArchivesInMemory) {
  struct TCase {
    const char* Name;
    TArchiveShape Shape;
    TRunOptions Options;
  };
  std::vector<TCase> cases;
  cases.push_back({"plain", {}, {}});
  TArchiveShape shape;
  shape.Seed = 2;
  shape.CrLf = true;
  shape.NoLastLineFeed = true;
  cases.push_back({"CR LF, no last LF", shape, {}});
  shape = EveryFeature();
  shape.Games = 3000;
  cases.push_back({"long lines, byte 26, normalisation failures", shape, {}});
  shape = {};
  shape.Seed = 3;
  shape.Names = 2000;
  TRunOptions fewNames;
  fewNames.Hooks.PlayerLimit = 300;
  cases.push_back({"names beyond the player limit", shape, fewNames});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string first = Archive(c.Shape);
    TArchiveShape second = c.Shape;
    second.Seed += 100;
    const std::string other = Archive(second);
    ExpectSameRuns({MemoryInput("a.ggf", first), MemoryInput("b.ggf", other, {4093, 1, 70000})},
                   c.Options);
  }
}

TEST(ParallelRun, AnUnreadableMoveEndsTheRunAtThatGame) {
  const std::string good = Archive({});
  for (uint64_t seed : {1, 2, 3}) {
    const std::string damaged = Damaged(Archive({}), seed);
    ExpectSameRuns({MemoryInput("a.ggf", good), MemoryInput("b.ggf", damaged, {65536, 3})});
  }
}

TEST(ParallelRun, AMoveDamagedAfterTheReadChangesNothing) {
  // Every input is read once, whatever the jobs: the outputs are those of the undamaged input.
  const std::string good = Archive({});
  std::string text;
  TRunOptions options;
  options.Hooks.AfterAnalysisLines = [&] { Damage(text, 7); };
  const std::vector<TInput> inputs = {MemoryInput("a.ggf", good), MemoryInput("b.ggf", {})};
  auto convert = [&](unsigned jobs, bool damage) {
    text = Archive({});
    std::vector<TInput> run = inputs;
    run[1].Memory->Bytes = text;  // damaged in place: the view stays valid
    return Convert(run, damage ? options : TRunOptions(), jobs);
  };
  const TRunOutcome expected = convert(1, false);
  EXPECT_EQ(expected.Report.find("Number conversion"), std::string::npos) << expected.Report;
  EXPECT_GT(expected.Database.size(), 16u + 3000 * 68u / 2);
  for (unsigned jobs : {1u, 2u, 8u}) EXPECT_EQ(convert(jobs, true), expected) << "jobs " << jobs;
}

class ParallelFileRun : public TempDirTest {};

TEST_F(ParallelFileRun, FilesAndAFileThatCannotBeRead) {
  TArchiveShape shape = EveryFeature();
  shape.Games = 3000;
  WriteFile("a.ggf", Archive(shape));
  WriteFile("b.ggf", Archive({}));
  ExpectSameRuns({{PathOf("a.ggf"), {}, {}}, {PathOf("b.ggf"), {}, {}}});
  ExpectSameRuns({{PathOf("b.ggf"), {}, {}}, {PathOf("missing.ggf"), {}, {}}});
  // A file whose read fails, after the other file was read: an archive that is none.
  WriteFile("c.ggf.gz", Archive({}));
  const TInput damaged{PathOf("c.ggf.gz"), TCompression::Gzip, std::nullopt};
  ExpectSameRuns({{PathOf("b.ggf"), {}, {}}, damaged});
  EXPECT_NE(Convert({damaged}, {}, 8).Report.find("Not in gzip format"), std::string::npos);
}

// A file is read up to the size it had when it was opened: what a writer appends afterwards is
// not read, so a file that keeps growing cannot keep the run going. A file of /proc, which
// reports no size, reads as empty.
TEST_F(ParallelFileRun, AFileIsReadUpToItsSizeAtOpening) {
  const std::string archive = Archive({});
  for (unsigned jobs : {1u, 4u}) {
    WriteFile("a.ggf", archive);
    TInputStream stream = OpenInputStream(PathOf("a.ggf"), ScanWhere);
    FILE* file = std::fopen(PathOf("a.ggf").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs(archive.c_str(), file);
    std::fclose(file);
    const int32_t count = ScanGgfInputParallel(stream, [](const TGameRead&) {},
                                               jobs, 4096);
    TInputStream whole = MemoryInputStream(archive);
    EXPECT_EQ(count, ScanGgfInput(whole, [](const TGameRead&) {})) << jobs;
  }
  if (FILE* cpuinfo = std::fopen("/proc/self/status", "rb")) {
    std::fclose(cpuinfo);
    TInputStream stream = OpenInputStream("/proc/self/status", ScanWhere);
    EXPECT_EQ(ReadNextBlock(stream, ScanWhere), "");
  }
}

TEST(DefaultJobs, AtLeastOne) { EXPECT_GE(DefaultJobs(), 1u); }

}  // namespace
