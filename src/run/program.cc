#include "run/program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "ggf/scan.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/shown.h"
#include "io/stop_request.h"
#include "run/inputs.h"
#include "run/jobs.h"
#include "run/options.h"
#include "wthor/player_file_reading.h"

namespace wthorize {

namespace {

int UsageError(const std::string& message) {
  WriteErrorNow("wthorize: " + Shown(message) + "\n" + UsageHint + "\n");
  return ExitUsage;
}

// The directory the inputs are listed in, as the user knows it.
std::string ShownDirectory(const TCommandLine& line) {
  if (!line.Directory.empty()) return line.Directory;
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size())) return path.c_str();
  return ".";
}

// The bytes of the player file `path`, read as every input is (a regular file only); false,
// with the reason, when it cannot be read or is larger than any player file.
bool ReadPlayerFileBytes(const std::string& path, std::string& bytes, std::string& reason) {
  constexpr std::string_view Where = "--players-from";
  constexpr size_t Largest = 16 + 20 * 65536;
  try {
    TInputStream stream = OpenInputStream(path, Where);
    for (std::string_view block; !(block = ReadNextBlock(stream, Where)).empty();) {
      bytes += block;
      if (bytes.size() > Largest) {
        reason = "it is larger than any WTHOR player file";
        return false;
      }
    }
    CloseInputStream(stream, Where);
  } catch (const RunFailure& failure) {
    reason = failure.Message;
    return false;
  }
  return true;
}

// The line on standard error that says why the run failed: where it was reading an input, that
// input (and the move that cannot be read); else what could not be done, in the operating
// system's words.
void ReportFailureLine(const TRunPlace& place, const RunFailure& failure) {
  // Only a failure of the input itself: a full disk while a file is read is the database's.
  const bool ofInput =
      failure.Kind == FailureKind::NumberConversion || failure.Where.rfind(ScanWhere, 0) == 0;
  std::string line;
  if (!place.File.empty() && ofInput) {
    line = place.File;
    if (failure.Kind == FailureKind::NumberConversion && place.Line > 0) {
      line += ":" + std::to_string(place.Line) + ": the move " + Quoted(place.MoveText, 40) +
              " cannot be read: " + failure.Message;
    } else {
      line += ": " + failure.Message;
    }
  } else if (!failure.Brief.empty()) {
    line = failure.Brief;
  } else {
    line = failure.Where + ": " + failure.Message;
  }
  WriteErrorNow("wthorize: " + Shown(line) + "\n");
}

int Convert(const TInputLister& list, const TRunOptions& options, const TRunPlace& place) {
  RunFailure failure(FailureKind::InputOutput, "", "");
  try {
    if (options.SolveOnly)
      RunSolveOnly(list, options);
    else
      RunConversion(list, {}, options);
    return ExitComplete;
  } catch (const RunFailure& caught) {
    failure = caught;
  } catch (const std::bad_alloc&) {
    failure = RunFailure(FailureKind::OutOfMemory, "the conversion run", "Not enough memory",
                         "out of memory");
  } catch (const RunStopped& stopped) {
    // The outputs' temporary files are gone with the unwinding; the old outputs stand.
    WriteErrorNow(std::string("wthorize: stopped by ") + StopSignalName(stopped.Signal) +
                  "; the outputs were left as they were\n");
    return ExitSignalBase + stopped.Signal;
  }
  // A name or a move text in the report is a terminal's control sequence only on a terminal.
  RunFailure shown = failure;
  if (ConsoleIsTerminal()) {
    shown.Where = Shown(failure.Where);
    shown.Message = Shown(failure.Message);
  }
  WriteConsoleNow(FailureReport(shown));
  ReportFailureLine(place, failure);
  return ExitFailure;
}

}  // namespace

void PrepareProcess() noexcept {
  // A descriptor 0, 1 or 2 that the caller closed would be the next one a file gets: the database
  // would receive the report. /dev/null takes each closed one's place first.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) close(opened);  // cannot happen while fd is the lowest free
    }
  // A closed pipe or a file size limit then fails the write that meets it, which the run reports,
  // instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

int RunWthorize(const std::vector<std::string>& args) {
  PrepareProcess();
  TCommandLine line;
  std::string error;
  if (!ParseCommandLine(args, line, error)) return UsageError(error);
  if (line.Help) {
    WriteConsoleNow(UsageText());
    return ExitComplete;
  }
  if (line.Version) {
    WriteConsoleNow(VersionText());
    return ExitComplete;
  }
  if (!line.Directory.empty() && chdir(line.Directory.c_str()) != 0)
    return UsageError("cannot change to the directory '" + line.Directory +
                      "': " + std::strerror(errno));
  TRunOptions options;
  options.Jobs = line.Jobs ? *line.Jobs : DefaultJobs();
  options.KeepGoing = line.KeepGoing;
  options.Stats = line.Stats;
  options.Progress = line.Progress ? *line.Progress : isatty(STDERR_FILENO) == 1;
  options.TheoreticalDepth = line.Theoretical;
  options.EmptiesToWinner = line.EmptiesToWinner;
  options.SolveCache = line.SolveCache;
  options.SolveOnly = line.SolveOnly;
  options.Shard = line.Shard;
  options.Shards = line.Shards;
  if (!line.PlayersFrom.empty()) {
    std::string bytes, reason;
    std::vector<std::string> names;
    if (!ReadPlayerFileBytes(line.PlayersFrom, bytes, reason) ||
        !ReadPlayerFileNames(bytes, names, reason))
      return UsageError("cannot start the player table from '" + line.PlayersFrom + "': " + reason);
    options.InitialPlayers = std::move(names);
  }
  TRunPlace place;
  options.Place = &place;
  CatchStopSignals();
  const TInputLister list = [&]() {
    std::vector<TInput> inputs;
    if (!line.Files.empty()) {
      for (const std::string& file : line.Files)
        inputs.push_back(InputNamed(file, line.Decompress));
      return inputs;
    }
    const std::string shown = line.Directory.empty() ? "." : line.Directory;
    inputs = ListGgfInputs(shown, line.Decompress);
    if (inputs.empty()) WriteErrorNow("wthorize: no *.ggf file in " + Shown(ShownDirectory(line)) + "\n");
    return inputs;
  };
  return Convert(list, options, place);
}

}  // namespace wthorize
