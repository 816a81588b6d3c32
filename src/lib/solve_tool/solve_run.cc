#include "solve_tool/solve_run.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "cli/usage_failure.h"
#include "solve/endgame.h"
#include "solve/position_text.h"
#include "solve_tool/merge_run.h"
#include "solve_tool/options.h"

namespace wthor_solve {

namespace {

using namespace wthorize;

// The transposition table of each job: large enough that a 24-empty solve rarely loses an
// entry it needs again, small enough for one per processor.
constexpr size_t TableBytes = size_t{1} << 26;

// One line of an input, or the failure of an input.
struct TItem {
  TItem(std::string source, size_t line, std::string error = {})
      : Source(std::move(source)), Line(line), Error(std::move(error)) {}
  TItem() = default;

  std::string Source;  // the input as named, "-" for standard input
  size_t Line = 0;     // from 1; 0 for a failure of the input itself
  std::string Error;   // a line that is not a position, or the input's failure
  TPositionLine Position;
  TSolution Solution;
  double Seconds = 0;
  bool Done = false;
};

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string ScoreText(int score) { return score > 0 ? "+" + std::to_string(score) : std::to_string(score); }

std::string SecondsText(double seconds, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
  return text;
}

// Writes the items in input order: the results on the output, the bad lines and failed inputs
// on the error stream.
class TPrinter {
 public:
  TPrinter(std::ostream& out, std::ostream& err, bool json) : Out(out), Err(err), Json(json) {
    if (Json) Out << "[";
  }

  void Print(const TItem& item) {
    if (!item.Error.empty()) return PrintError(item);
    ++Positions;
    Nodes += item.Solution.Nodes;
    Seconds += item.Seconds;
    if (Json)
      PrintJson(item);
    else
      PrintText(item);
    Out.flush();
  }

  // The end of the array, or the totals; false when the output failed.
  bool Finish() {
    if (Json) {
      Out << (Positions ? "\n]\n" : "]\n");
    } else if (Positions) {
      const double rate = Seconds > 0 ? static_cast<double>(Nodes) / Seconds / 1e6 : 0;
      Out << "total: " << Positions << (Positions == 1 ? " position, " : " positions, ") << Nodes
          << " nodes, " << SecondsText(Seconds, 3) << " s, " << SecondsText(rate, 1)
          << " million nodes/s\n";
    }
    Out.flush();
    return static_cast<bool>(Out);
  }

  bool Failed = false;

 private:
  void PrintError(const TItem& item) {
    Failed = true;
    Err << "wthor-solve: " << EscapedText(item.Source);
    if (item.Line) Err << ':' << item.Line;
    Err << ": " << item.Error << '\n';
    Err.flush();
  }

  void PrintJson(const TItem& item) {
    const TPositionLine& position = item.Position;
    const TSolution& solution = item.Solution;
    const int empties = 64 - std::popcount(position.Position.Mover | position.Position.Opponent);
    Out << (Positions > 1 ? ",\n" : "\n") << "{\"file\": " << JsonString(item.Source)
        << ", \"line\": " << item.Line << ", \"position\": "
        << JsonString(PositionText(position.Position, position.Mover))
        << ", \"empties\": " << empties << ", \"mover\": \"" << MoverText(position)
        << "\", \"score\": " << solution.Score << ", \"best\": \"" << MoveText(solution.Best)
        << "\", \"nodes\": " << solution.Nodes
        << ", \"seconds\": " << SecondsText(item.Seconds, 6);
    if (!position.Comment.empty()) Out << ", \"comment\": " << JsonString(position.Comment);
    Out << "}";
  }

  void PrintText(const TItem& item) {
    const TPositionLine& position = item.Position;
    const TSolution& solution = item.Solution;
    Out << EscapedText(item.Source) << ':' << item.Line << ": " << MoverText(position)
        << " to move, score " << ScoreText(solution.Score) << ", best "
        << MoveText(solution.Best) << ", " << solution.Nodes << " nodes, "
        << SecondsText(item.Seconds, 3) << " s";
    if (!position.Comment.empty()) Out << " ; " << EscapedText(position.Comment);
    Out << '\n';
  }

  static char MoverText(const TPositionLine& position) {
    return position.Mover == TSide::Black ? 'X' : 'O';
  }

  std::ostream& Out;
  std::ostream& Err;
  bool Json;
  uint64_t Positions = 0;
  uint64_t Nodes = 0;
  double Seconds = 0;
};

void SolveItem(TEndgameSolver& solver, TItem& item) {
  const auto start = std::chrono::steady_clock::now();
  item.Solution = solver.Solve(item.Position.Position);
  item.Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Hands every line of every input to `take`, in order, as an item: a position to solve or a
// message.
template <typename TTake>
void ReadInputs(const std::vector<std::string>& files, std::istream& in, TTake&& take) {
  const std::vector<std::string> sources = files.empty() ? std::vector<std::string>{"-"} : files;
  for (const std::string& source : sources) {
    std::ifstream file;
    std::istream* stream = &in;
    if (source != "-") {
      file.open(source, std::ios::binary);
      if (!file) {
        take(TItem{source, 0, std::string("cannot open: ") + std::strerror(errno)});
        continue;
      }
      stream = &file;
    }
    std::string line;
    size_t number = 0;
    errno = 0;
    while (std::getline(*stream, line)) {
      TItem item{source, ++number};
      const TLineKind kind = ReadPositionLine(line, item.Position, item.Error);
      if (kind == TLineKind::Blank) continue;
      take(std::move(item));
      errno = 0;
    }
    if (stream->bad() || (!stream->eof() && stream->fail())) {
      const int error = errno;
      take(TItem{source, 0,
                 std::string("cannot read: ") + (error ? std::strerror(error) : "read error")});
    }
    if (stream == &in) in.clear();
  }
}

// The items in input order on `jobs` threads: workers take the positions, and whoever finishes
// the oldest item prints every finished item from the front.
class TParallelRun {
 public:
  // The solvers are made here, on the calling thread, where a failure to get their memory ends
  // the program in order.
  TParallelRun(unsigned jobs, TPrinter& printer) : Printer(printer) {
    for (unsigned i = 0; i < jobs; ++i) Solvers.emplace_back(TableBytes);
    for (unsigned i = 0; i < jobs; ++i) Workers.emplace_back([this, i] { Work(Solvers[i]); });
  }

  void Add(TItem item) {
    std::unique_lock lock(Mutex);
    // The lines read ahead are bounded: a huge input is not held in memory.
    Changed.wait(lock, [&] { return Items.size() < 64 * Workers.size(); });
    const bool solve = item.Error.empty();
    item.Done = !solve;
    Items.push_back(std::move(item));
    if (solve) {
      Queue.push_back(First + Items.size() - 1);
      Changed.notify_all();
    }
    PrintDone();
  }

  void Finish() {
    {
      std::lock_guard lock(Mutex);
      Closed = true;
    }
    Changed.notify_all();
    for (std::thread& worker : Workers) worker.join();
  }

 private:
  void Work(TEndgameSolver& solver) {
    std::unique_lock lock(Mutex);
    for (;;) {
      Changed.wait(lock, [&] { return Closed || !Queue.empty(); });
      if (Queue.empty()) return;
      const size_t index = Queue.front();
      Queue.pop_front();
      TItem work;
      work.Position = Items[index - First].Position;
      lock.unlock();
      SolveItem(solver, work);
      lock.lock();
      TItem& item = Items[index - First];
      item.Solution = work.Solution;
      item.Seconds = work.Seconds;
      item.Done = true;
      PrintDone();
    }
  }

  // With the lock held.
  void PrintDone() {
    bool printed = false;
    while (!Items.empty() && Items.front().Done) {
      Printer.Print(Items.front());
      Items.pop_front();
      ++First;
      printed = true;
    }
    if (printed) Changed.notify_all();
  }

  TPrinter& Printer;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<TItem> Items;  // from the oldest not yet printed
  size_t First = 0;         // the number of Items.front()
  std::deque<size_t> Queue;  // the numbers of the positions no worker has taken
  bool Closed = false;
  std::vector<TEndgameSolver> Solvers;
  std::vector<std::thread> Workers;
};

}  // namespace

int RunWthorSolve(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  TOptions options;
  try {
    options = ParseOptions(args);
  } catch (const wthorize::cli::UsageFailure& failure) {
    err << wthorize::cli::UsageErrorText("wthor-solve", failure.Message);
    return ExitUsage;
  }
  if (options.Help || options.Version) {
    out << (options.Help ? HelpText() : VersionText());
    out.flush();
    return out ? ExitSuccess : ExitFailure;
  }

  if (options.Merge) return RunMerge(options.Files, out, err);

  TPrinter printer(out, err, options.Json);
  if (options.Jobs == 1) {
    TEndgameSolver solver(TableBytes);
    ReadInputs(options.Files, in, [&](TItem item) {
      if (item.Error.empty()) SolveItem(solver, item);
      printer.Print(item);
    });
  } else {
    TParallelRun run(options.Jobs, printer);
    ReadInputs(options.Files, in, [&](TItem item) { run.Add(std::move(item)); });
    run.Finish();
  }
  if (!printer.Finish()) {
    err << "wthor-solve: cannot write the standard output\n";
    return ExitFailure;
  }
  return printer.Failed ? ExitFailure : ExitSuccess;
}

}  // namespace wthor_solve
