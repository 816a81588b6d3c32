/*
 * Converts the archives of the working directory by reading them twice: the first pass yields the
 * total that goes into the database header ahead of the records, the second the number actually
 * exported. One conversion object carries the player table and the open database through both
 * passes. RunWthorize wraps this sequence and turns a failure into a printed report and exit
 * status 1.
 */
#include "run/conversion_run.h"

#include <dirent.h>

#include <new>
#include <string_view>

#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"

namespace {

bool MatchesGgf(std::string_view name) {
  constexpr std::string_view Suffix = ".ggf";
  if (name.size() < Suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - Suffix.size());
  for (size_t i = 0; i < Suffix.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != Suffix[i]) return false;
  }
  return true;
}

// Lists the directory anew on each call, so a file that appears or vanishes between the passes
// makes the two totals differ; the caller then rewrites the count in the header.
int32_t RunPass(TConversion& conversion, bool analyse) {
  int32_t total = 0;
  for (const std::string& name : ListGgfFiles()) {
    const int32_t count = ScanGgfFile(conversion, name, analyse);
    ConsoleLine((analyse ? "     GGS Database (" : "     Exported GGS Database (") + name +
                "): " + std::to_string(count) + " games");
    total += count;
  }
  return total;
}

}  // namespace

std::vector<std::string> ListGgfFiles() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (!directory) return names;
  while (const dirent* entry = readdir(directory))
    if (MatchesGgf(entry->d_name)) names.emplace_back(entry->d_name);
  closedir(directory);
  return names;
}

void ConvertWorkingDirectory(const TRunOptions& options) {
  TConversion conversion;
  conversion.Players.NumberLimit = options.PlayerLimit;
  // Added before an archive is read, so that it comes ahead of the names met in games.
  AddPlayer(conversion.Players, "???");
  conversion.Database = CreateOutputFile(GameDatabaseName, "the conversion run");
  ConsoleLine("Analysing GGS databases (8x8 standard)");
  const int32_t analysed = RunPass(conversion, true);
  ConsoleLine("Exporting #" + std::to_string(analysed) +
              " GGS games (8x8 standard) to WTHOR database");
  WriteGameFileHeader(conversion.Database, analysed);
  if (options.BetweenPasses) options.BetweenPasses();
  const int32_t exported = RunPass(conversion, false);
  ConsoleLine(std::to_string(exported) + " of games have been exported");
  // Input that changed between the passes must still give a database that agrees with itself.
  if (exported != analysed) RewriteGameCount(conversion.Database, exported);
  WritePlayerFile(conversion.Players, PlayerFileName);
  if (const int32_t beyond = PlayersBeyondLimit(conversion.Players); beyond > 0) {
    ConsoleLine("WARNING: " + std::to_string(beyond) + " player names did not fit into " +
                PlayerFileName + " (at most " + std::to_string(conversion.Players.NumberLimit) +
                " names); their games name player 0 instead!");
  }
  CloseOutputFile(conversion.Database, "the conversion run");
}

int RunWthorize() {
  // A placeholder that each handler below overwrites; it is declared outside the try so that it is
  // still there for the report at the end.
  RunFailure failure(FailureKind::InputOutput, "", "");
  try {
    ConvertWorkingDirectory();
    // Flushed inside the try, so that a failing standard output also ends in status 1.
    FlushConsole();
    return 0;
  } catch (const RunFailure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = RunFailure(FailureKind::OutOfMemory, "the conversion run", "Not enough memory");
  }
  try {
    FlushConsole();
  } catch (const RunFailure&) {
    DiscardConsole();  // standard output itself failed; the report is still tried below
  }
  WriteConsoleNow(FailureReport(failure));
  return 1;
}
