// The whole reading of one GGF file's bytes, in memory: the analysis pass, the database header,
// the export pass and the player file, as the conversion run does them.
//
// Checked for every input:
// - the layout invariants of both WTHOR files (sizes, header, player numbers, move bytes, score,
//   zero-ended names) and the agreement of the two passes (same total, no new name in export);
// - a failure is only a failed number conversion, met in the analysis pass, with nothing written;
// - the same bytes give the same files and report when read again;
// - with a small player-number limit the files are those of the full run, cut down;
// - everything equals the plain reading of the GGF rules in reference.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ggf/conversion.h"
#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/files.h"
#include "reference.h"
#include "wthor/game_database.h"
#include "wthor/layout.h"
#include "wthor/player_file.h"
#include "wthor/player_table.h"

namespace {

struct TOutcome {
  std::optional<RunFailure> Failure;
  bool FailedInExport = false;
  int32_t Analysed = 0, Exported = 0;
  int32_t PlayersAfterAnalysis = 0, PlayersAfterExport = 0;
  std::string Database, PlayerFile, Console;
};

TOutcome Convert(std::string_view bytes, int32_t limit) {
  TOutcome outcome;
  TConversion conversion;
  conversion.Players.NumberLimit = limit;
  AddPlayer(conversion.Players, "???");
  conversion.Database = MemoryOutputFile(&outcome.Database);
  CaptureConsole(&outcome.Console);
  bool exporting = false;
  try {
    outcome.Analysed = ScanGgfText(conversion, bytes, true);
    outcome.PlayersAfterAnalysis = PlayerCount(conversion.Players);
    WriteGameFileHeader(conversion.Database, outcome.Analysed);
    exporting = true;
    outcome.Exported = ScanGgfText(conversion, bytes, false);
    outcome.PlayersAfterExport = PlayerCount(conversion.Players);
    TOutputFile players = MemoryOutputFile(&outcome.PlayerFile);
    WritePlayerRecords(players, conversion.Players);
  } catch (const RunFailure& failure) {
    outcome.Failure = failure;
    outcome.FailedInExport = exporting;
  }
  CaptureConsole(nullptr);
  return outcome;
}

bool SameFailure(const std::optional<RunFailure>& a, const std::optional<RunFailure>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->Kind == b->Kind && a->Where == b->Where && a->Message == b->Message);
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
  const std::string_view warning = "ERROR: I could not konvert moves to E5!\r\n";
  std::string expected;
  for (size_t k = 0; k < unturned; ++k) expected += warning;
  FUZZ_CHECK(o.Console == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const TOutcome first = Convert(bytes, PlayerNumberLimit);
  const TOutcome again = Convert(bytes, PlayerNumberLimit);
  FUZZ_CHECK(SameFailure(first.Failure, again.Failure));
  FUZZ_CHECK(first.Database == again.Database && first.PlayerFile == again.PlayerFile);
  FUZZ_CHECK(first.Console == again.Console);

  ref::TConversionModel model;
  model.Run(bytes);
  FUZZ_CHECK(model.Failed == first.Failure.has_value());

  if (first.Failure) {
    // Only a move text can fail, and the analysis pass meets it before anything is written.
    FUZZ_CHECK(first.Failure->Kind == FailureKind::NumberConversion);
    FUZZ_CHECK(!first.FailedInExport);
    FUZZ_CHECK(first.Database.empty() && first.PlayerFile.empty() && first.Console.empty());
    FUZZ_CHECK(!FailureReport(*first.Failure).empty());
    return 0;
  }

  CheckLayout(first, PlayerNumberLimit);
  FUZZ_CHECK(model.Analysed == first.Analysed && model.Exported == first.Exported);
  FUZZ_CHECK(static_cast<int32_t>(model.Names.size()) == first.PlayersAfterExport);
  FUZZ_CHECK(model.Database(PlayerNumberLimit) == first.Database);
  FUZZ_CHECK(model.PlayerFile(PlayerNumberLimit) == first.PlayerFile);
  FUZZ_CHECK(model.Console == first.Console);

  // A player file that holds only the first few names: the later ones play as "???" (0).
  const int32_t limit = 1 + static_cast<int32_t>(size % 4);
  const TOutcome cut = Convert(bytes, limit);
  FUZZ_CHECK(!cut.Failure);
  CheckLayout(cut, limit);
  FUZZ_CHECK(model.Database(limit) == cut.Database);
  FUZZ_CHECK(model.PlayerFile(limit) == cut.PlayerFile);
  return 0;
}
