#include "run/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cli/usage_failure.h"
#include "io/console.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/shown.h"
#include "io/stop_request.h"
#include "run/inputs.h"
#include "run/jobs.h"
#include "run/options.h"
#include "wthor/game_database.h"
#include "wthor/player_file.h"
#include "wthor/player_file_reading.h"
#include "wthor/tournament_file.h"

namespace wthorize {

namespace {

// The directory of the -C options, each relative to the one before, as the user wrote them.
std::string JoinedDirectory(const std::vector<std::string>& directories) {
  std::string joined;
  for (const std::string& directory : directories) {
    if (directory.front() == '/' || joined.empty())
      joined = directory;
    else
      joined += (joined.back() == '/' ? "" : "/") + directory;
  }
  return joined;
}

// The directory the inputs are listed in, as the user knows it.
std::string ShownDirectory(const TCommandLine& line) {
  if (!line.Directories.empty()) return JoinedDirectory(line.Directories);
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size())) return path.c_str();
  return ".";
}

// The database's name when there is one database.
std::string DatabaseNameOf(const TRunOptions& run) {
  return !run.DatabaseName.empty() ? run.DatabaseName
         : run.Year                ? GameDatabaseNameOf(*run.Year)
                                   : std::string(GameDatabaseName);
}

std::string PlayersNameOf(const TRunOptions& run) {
  return run.PlayersName.empty() ? std::string(PlayerFileName) : run.PlayersName;
}

// The outputs' names must be those of distinct files, and one database is named only when there
// is one: a usage failure when they are not.
void RefuseOutputsThatMeet(const TRunOptions& run) {
  if (run.ByYear && !run.DatabaseName.empty())
    cli::FailUsage(
        "options '--by-year' and '--database' cannot be used together: --by-year names each "
        "database after its year");
  const std::string database = DatabaseNameOf(run);
  const std::string players = PlayersNameOf(run);
  if (!run.ByYear && database == players)
    cli::FailUsage("the database and the player file cannot both be '" + Shown(players) + "'");
  if (run.Tournament && (players == TournamentFileName || database == TournamentFileName))
    cli::FailUsage("the tournament file " + std::string(TournamentFileName) +
                   " cannot also be another output");
}

// The names of the outputs known before the run (not the databases of --by-year).
std::vector<std::string> KnownOutputNames(const TRunOptions& run) {
  std::vector<std::string> names;
  if (!run.ByYear) names.push_back(DatabaseNameOf(run));
  names.push_back(PlayersNameOf(run));
  if (run.Tournament) names.push_back(TournamentFileName);
  return names;
}

// The path of the file that `name` leads to, links followed; "" when there is none.
std::string RealPathOf(const std::string& name) {
  char* resolved = realpath(name.c_str(), nullptr);
  const std::string path = resolved ? resolved : "";
  std::free(resolved);
  return path;
}

// An output that is one of the inputs (--database=a.ggf, or a link to it) would put a database
// in the place of the GGS archive it is read from: refused before anything is written. (A hard
// link of an input is another name: replacing it leaves the input as it is.)
void RefuseInputsThatAreOutputs(const TCommandLine& line, const std::vector<TInput>& inputs) {
  for (const std::string& output : KnownOutputNames(line.Run)) {
    struct stat written;
    if (stat(output.c_str(), &written) != 0 || !S_ISREG(written.st_mode)) continue;
    const std::string replaced = RealPathOf(output);
    for (const TInput& input : inputs) {
      if (input.Memory || RealPathOf(input.Name) != replaced) continue;
      throw RunFailure(FailureKind::InputOutput,
                       FileAction("the conversion run", "creating", output),
                       "It is the input " + Quoted(input.Name),
                       output + " is the input " + input.Name +
                           ", which an output cannot replace; nothing was changed");
    }
  }
}

// The inputs of the run, with their lines on standard error: repeats of one named file, archives
// beside their plain files, archives that a listing without -z leaves out, no input at all.
std::vector<TInput> ListInputs(const TCommandLine& line) {
  std::vector<TInput> inputs;
  if (!line.Files.empty()) {
    for (const std::string& file : line.Files) inputs.push_back(InputNamed(file, line.Decompress));
    std::vector<std::pair<std::string, std::string>> repeats;
    inputs = WithoutRepeatedFiles(std::move(inputs), repeats);
    for (const auto& [later, first] : repeats)
      WriteErrorNow("wthorize: " + Shown(later) + ": the same file as " + Shown(first) +
                    ", read once\n");
  } else {
    const std::string shown = line.Directories.empty() ? "." : JoinedDirectory(line.Directories);
    size_t leftOut = 0;
    inputs = ListGgfInputs(shown, line.Decompress, line.Sort, &leftOut);
    if (inputs.empty())
      WriteErrorNow("wthorize: no *.ggf file in " + Shown(ShownDirectory(line)) + "\n");
    if (leftOut > 0)
      WriteErrorNow("wthorize: " + std::to_string(leftOut) +
                    (leftOut == 1 ? " compressed archive" : " compressed archives") +
                    " (*.ggf.gz, *.ggf.bz2, *.ggf.xz) not read: -z reads them\n");
  }
  RefuseInputsThatAreOutputs(line, inputs);
  if (!line.Run.Unique)
    for (const auto& [archive, plain] : ArchivesBesidePlainFiles(inputs))
      WriteErrorNow("wthorize: " + Shown(archive) + " and " + Shown(plain) +
                    " may hold the same games: --unique reads each game once\n");
  return inputs;
}

// The names of the player file `path` by number, read as every input is (a regular file only).
// Throws RunFailure, its message the reason, when it cannot be read, is larger than any player
// file or is no player file.
std::vector<std::string> PlayerFileNames(const std::string& path) {
  constexpr std::string_view Where = "--players-from";
  constexpr size_t Largest = 16 + 20 * 65536;
  std::string bytes;
  TInputStream stream = OpenInputStream(path, Where);
  for (std::string_view block; !(block = ReadNextBlock(stream, Where)).empty();) {
    bytes += block;
    if (bytes.size() > Largest) FailIo(Where, "it is larger than any WTHOR player file");
  }
  CloseInputStream(stream, Where);
  return ReadPlayerFileNames(bytes, Where);
}

// The line on standard error that says why the run failed: where it was reading an input, that
// input (and the move that cannot be read); else what could not be done, in the operating
// system's words.
void ReportFailureLine(const RunFailure& failure) {
  // Only a failure of the input itself names it: a full disk while a file is read is the
  // database's.
  std::string line;
  if (!failure.Input.empty()) {
    line = failure.Input;
    if (failure.Kind == FailureKind::NumberConversion && failure.Line > 0) {
      line += ":" + std::to_string(failure.Line) + ": the move " + Quoted(failure.MoveText, 40) +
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

int ConvertAndReport(const TInputLister& list, const TRunOptions& options) {
  RunFailure failure(FailureKind::InputOutput, "", "");
  try {
    const TRunResult result =
        options.SolveOnly ? RunSolveOnly(list, options) : RunConversion(list, {}, options);
    return result.InputsPassedOver > 0 ? ExitInputsPassedOver : ExitComplete;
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
  ReportFailureLine(failure);
  return ExitFailure;
}

// The run's options, with what the command line left open filled in: the processors available,
// the progress line when standard error is a terminal.
TRunOptions RunOptionsOf(const TCommandLine& line) {
  TRunOptions options = line.Run;
  options.Jobs = line.Jobs ? *line.Jobs : DefaultJobs();
  options.Progress = line.Progress ? *line.Progress : isatty(STDERR_FILENO) == 1;
  return options;
}

// Each -C from where the one before led, as make does; a usage failure for the first that
// cannot be entered.
void ChangeDirectories(const std::vector<std::string>& directories) {
  for (size_t i = 0; i < directories.size(); ++i)
    if (chdir(directories[i].c_str()) != 0) {
      const int error = errno;
      const std::vector<std::string> upTo(directories.begin(),
                                          directories.begin() + static_cast<long>(i) + 1);
      cli::FailUsage("cannot change to the directory '" + Shown(JoinedDirectory(upTo)) +
                     "': " + std::strerror(error));
    }
}

// The player table's names of --players-from into `options`. The player file is named on the
// command line: one that cannot start the table is a wrong command line (a usage failure), and
// nothing is converted.
void LoadInitialPlayers(const std::string& path, TRunOptions& options) {
  try {
    options.InitialPlayers = PlayerFileNames(path);
  } catch (const RunFailure& failure) {
    cli::FailUsage("cannot start the player table from '" + Shown(path) + "': " + failure.Message);
  }
}

// Help or version on standard output.
int WriteHelpOrVersion(const TCommandLine& line) {
  if (const int failed = WriteConsoleText(line.Help ? UsageText() : VersionText())) {
    WriteErrorNow(std::string("wthorize: standard output: ") + std::strerror(failed) + "\n");
    return ExitFailure;
  }
  return ExitComplete;
}

// The command line's run: every check of the command line before the conversion begins.
int RunCommandLine(const std::vector<std::string>& args) {
  const TCommandLine line = ParseCommandLine(args);
  if (line.Help || line.Version) return WriteHelpOrVersion(line);
  RefuseOutputsThatMeet(line.Run);
  ChangeDirectories(line.Directories);
  TRunOptions options = RunOptionsOf(line);
  if (!line.PlayersFrom.empty()) LoadInitialPlayers(line.PlayersFrom, options);
  QuietConsole(line.Quiet);
  CatchStopSignals();
  const TInputLister list = [&] { return ListInputs(line); };
  const int status = ConvertAndReport(list, options);
  QuietConsole(false);
  return status;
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
  try {
    return RunCommandLine(args);
  } catch (const cli::UsageFailure& failure) {
    WriteErrorNow(cli::UsageErrorText("wthorize", failure.Message));
    return ExitUsage;
  }
}

}  // namespace wthorize
