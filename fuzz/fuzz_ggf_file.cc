// The whole conversion run (RunConversion) over one GGF file's bytes in memory, read in blocks
// cut at chosen points through the real block reading, with both outputs and the report in
// memory.
//
// Input layout: byte 0, its low three bits: the number n of block-size bytes that follow (0: the
// file is read as one block); its next two bits: the jobs of the parallel run, 1 to 4; its top
// three bits: that run's batch size, 1 + 23 * t bytes; n bytes, each a block size, used in turn
// and the last one repeated (a byte b below 128 is b bytes, 0 read as 1; from 128 on
// (b - 128) * 256 bytes); the rest is the file. Checked for every input:
// - the layout invariants of both WTHOR files (sizes, header, player numbers, move bytes, score,
//   zero-ended names) and the agreement of the two sections of the report (same total, no new
//   name after the analysis section);
// - a failure is only a failed number conversion, met in the read, with no player file written
//   and the report within the analysis section;
// - the blocks change nothing: the same files, report and failure as one block;
// - nor do the jobs: the parallel scan with tiny batches gives what one job gives, and so does
//   the sequential scan that cuts every line longer than a few bytes piece by piece;
// - with a small player-number limit the files are those of the full run, cut down;
// - files and report equal the plain reading of the GGF rules in reference.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ggf/parallel_scan.h"
#include "ggf/scan.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/memory_sink.h"
#include "reference.h"
#include "run/conversion.h"
#include "support/console_capture.h"
#include "wthor/layout.h"
#include "wthor/player_table.h"

namespace {

using namespace wthorize;

constexpr std::string_view FileName = "fuzz.ggf";

struct TOutcome {
  std::optional<RunFailure> Failure;
  int32_t PassesDone = 0;
  int32_t Analysed = 0, Exported = 0;
  int32_t PlayersAfterAnalysis = 0, PlayersAfterExport = 0;
  std::string Database, PlayerFile, Console;
};

TOutcome Convert(std::string_view bytes, const std::vector<size_t>& cuts, int32_t limit,
                 unsigned jobs = 1, size_t batchBytes = ParallelBatchBytes) {
  TOutcome outcome;
  TRunOptions options;
  options.Hooks.PlayerLimit = limit;
  options.Jobs = jobs;
  options.Hooks.BatchBytes = batchBytes;
  options.Hooks.AfterPass = [&](TSection section, int32_t total, const PlayerTable& players) {
    const bool analysis = section == TSection::Analysis;
    FUZZ_CHECK(outcome.PassesDone == (analysis ? 0 : 1));
    ++outcome.PassesDone;
    (analysis ? outcome.Analysed : outcome.Exported) = total;
    (analysis ? outcome.PlayersAfterAnalysis : outcome.PlayersAfterExport) = players.Count();
  };
  TConsoleCapture console;
  TMemorySink database, playerFile;
  try {
    RunConversion({MemoryInput(std::string(FileName), bytes, cuts)}, {&database, &playerFile},
                  options);
    FUZZ_CHECK(outcome.PassesDone == 2);
  } catch (const RunFailure& failure) {
    outcome.Failure = failure;
  }
  outcome.Database = database.Bytes();
  outcome.PlayerFile = playerFile.Bytes();
  outcome.Console = console.Text;
  return outcome;
}

// Every game the scan hands on, as text: its line, kind, verdicts, names and moves; then the
// count and the failure.
std::string ScanTrace(std::string_view bytes, const std::vector<size_t>& cuts, unsigned jobs,
                      size_t batchBytes, size_t longLine = LongLineBytes) {
  std::string trace;
  TInputStream input = MemoryInputStream(bytes, cuts);
  try {
    const TGameSink sink = [&](const TGameRead& read) {
      trace += std::to_string(read.Line) + " " + std::to_string(int(read.Kind)) + " " +
               std::to_string(read.Replay.Complete) + std::to_string(read.Replay.Unreadable) +
               std::to_string(read.ToF5.has_value()) + " " + std::string(read.Game.BlackName) + "|" +
               std::string(read.Game.WhiteName) + "|" + std::string(read.Replay.BadMove) + "|" +
               std::to_string(read.Game.BlackDiscs) + "|";
      trace.append(reinterpret_cast<const char*>(read.Game.Moves.data()), read.Game.MoveCount);
      trace += "\n";
    };
    const int32_t count = jobs == 1
                              ? ScanGgfInput(input, sink, longLine)
                              : ScanGgfInputParallel(input, sink, jobs, batchBytes);
    trace += "count " + std::to_string(count);
  } catch (const RunFailure& failure) {
    trace += "failure " + failure.Where + ": " + failure.Message;
  }
  return trace;
}

bool SameFailure(const std::optional<RunFailure>& a, const std::optional<RunFailure>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->Kind == b->Kind && a->Where == b->Where && a->Message == b->Message &&
                 a->Input == b->Input && a->Line == b->Line && a->MoveText == b->MoveText);
}

bool SameOutcome(const TOutcome& a, const TOutcome& b) {
  return SameFailure(a.Failure, b.Failure) && a.PassesDone == b.PassesDone &&
         a.Analysed == b.Analysed && a.Exported == b.Exported &&
         a.PlayersAfterAnalysis == b.PlayersAfterAnalysis &&
         a.PlayersAfterExport == b.PlayersAfterExport && a.Database == b.Database &&
         a.PlayerFile == b.PlayerFile && a.Console == b.Console;
}

size_t CountLines(std::string_view text, std::string_view line) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(line, at)) != std::string_view::npos; at += line.size())
    count += at == 0 || text[at - 1] == '\n';
  return count;
}

void CheckLayout(const TOutcome& o, int32_t limit) {
  FUZZ_CHECK(o.Analysed == o.Exported);
  FUZZ_CHECK(o.Analysed >= 0);
  FUZZ_CHECK(o.PlayersAfterExport == o.PlayersAfterAnalysis);

  const auto* db = reinterpret_cast<const uint8_t*>(o.Database.data());
  const size_t total = static_cast<size_t>(o.Analysed);
  FUZZ_CHECK(o.Database.size() == HeaderSize + GameRecordSize * total);
  const TWthorHeader header = DecodeHeader(db);
  FUZZ_CHECK(header.GameCount == total);
  FUZZ_CHECK(header.Century == 20 && header.Year == 2 && header.Month == 1 && header.Day == 1);
  FUZZ_CHECK(header.GamesYear == 2002 && header.BoardSize == 8 && header.Depth == 1);

  const auto* jou = reinterpret_cast<const uint8_t*>(o.PlayerFile.data());
  FUZZ_CHECK(o.PlayerFile.size() >= HeaderSize);
  const uint32_t names = DecodeHeader(jou).RecordCount;
  FUZZ_CHECK(names >= 1);
  FUZZ_CHECK(names == static_cast<uint32_t>(std::min(o.PlayersAfterExport, limit)));
  FUZZ_CHECK(o.PlayerFile.size() == HeaderSize + NameRecordSize * names);
  FUZZ_CHECK(std::string_view(o.PlayerFile).substr(HeaderSize, 4) == std::string_view("???\0", 4));
  for (size_t k = 0; k < names; ++k)
    FUZZ_CHECK(jou[HeaderSize + NameRecordSize * k + NameRecordSize - 1] == 0);

  size_t unturned = 0;
  for (size_t g = 0; g < total; ++g) {
    const uint8_t* record = db + HeaderSize + GameRecordSize * g;
    FUZZ_CHECK(GetU16(record + RecordTournament) == 0);
    FUZZ_CHECK(GetU16(record + RecordBlackPlayer) < names);
    FUZZ_CHECK(GetU16(record + RecordWhitePlayer) < names);
    FUZZ_CHECK(record[RecordBlackScore] <= 64);
    FUZZ_CHECK(record[RecordTheoreticalScore] == record[RecordBlackScore]);
    bool ended = false;
    for (size_t i = 0; i < RecordMoveBytes; ++i) {
      const uint8_t move = record[RecordMoves + i];
      if (move == 0)
        ended = true;
      else
        FUZZ_CHECK(!ended && IsPlayingSquare(move));
    }
    unturned += record[RecordMoves] != 56;
  }
  // A game whose first move cannot be turned to f5 prints the warning once, in the export pass.
  FUZZ_CHECK(CountLines(o.Console, "ERROR: I could not konvert moves to E5!\r\n") == unturned);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t sizeBytes = std::min<size_t>(data[0] & 7u, size - 1);
  std::vector<size_t> cuts;
  for (size_t k = 1; k <= sizeBytes; ++k)
    cuts.push_back(data[k] < 128 ? data[k] : size_t{data[k] - 128u} * 256);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1 + sizeBytes),
                               size - 1 - sizeBytes);

  const TOutcome whole = Convert(bytes, {}, PlayerNumberLimit);
  const TOutcome cut = Convert(bytes, cuts, PlayerNumberLimit);
  FUZZ_CHECK(SameOutcome(whole, cut));
  const unsigned jobs = 1 + ((data[0] >> 3) & 3u);
  const size_t batchBytes = 1 + 23 * static_cast<size_t>(data[0] >> 5);
  if (jobs > 1) {
    FUZZ_CHECK(SameOutcome(cut, Convert(bytes, cuts, PlayerNumberLimit, jobs, batchBytes)));
    // Each game as the sequential scan hands it on, its line number included.
    const std::string trace = ScanTrace(bytes, cuts, 1, batchBytes);
    FUZZ_CHECK(trace == ScanTrace(bytes, cuts, jobs, batchBytes));
    // And lines longer than a few bytes cut piece by piece, as a long line is.
    FUZZ_CHECK(trace == ScanTrace(bytes, cuts, 1, batchBytes, batchBytes / 8));
  }

  ref::TConversionModel model;
  model.Run(bytes);
  FUZZ_CHECK(model.Failed == whole.Failure.has_value());
  FUZZ_CHECK(model.Report(FileName, PlayerNumberLimit) == whole.Console);

  if (whole.Failure) {
    // Only a move text can fail, met in the read before the analysis section ends; no player
    // file is written (the database holds the header and the records before the failure).
    FUZZ_CHECK(whole.Failure->Kind == FailureKind::NumberConversion);
    FUZZ_CHECK(whole.PassesDone == 0);
    FUZZ_CHECK(whole.PlayerFile.empty());
    FUZZ_CHECK(!FailureReport(*whole.Failure).empty());
    return 0;
  }

  CheckLayout(whole, PlayerNumberLimit);
  FUZZ_CHECK(model.Analysed == whole.Analysed && model.Exported == whole.Exported);
  FUZZ_CHECK(static_cast<int32_t>(model.Names.size()) == whole.PlayersAfterExport);
  FUZZ_CHECK(model.Database(PlayerNumberLimit) == whole.Database);
  FUZZ_CHECK(model.PlayerFile(PlayerNumberLimit) == whole.PlayerFile);

  // A player file that holds only the first few names: the later ones play as "???" (0).
  const int32_t limit = 1 + static_cast<int32_t>(size % 4);
  const TOutcome small = Convert(bytes, cuts, limit);
  FUZZ_CHECK(!small.Failure);
  CheckLayout(small, limit);
  FUZZ_CHECK(model.Database(limit) == small.Database);
  FUZZ_CHECK(model.PlayerFile(limit) == small.PlayerFile);
  FUZZ_CHECK(model.Report(FileName, limit) == small.Console);
  return 0;
}
