/*
 * Carries one run of wthor-dump from the argument list to an exit status. The options are parsed
 * first, then the files are read and given a kind, and only when all of them pass as WTHOR files
 * are they sorted into one slot per kind. Names are read before the games, because the game
 * listing looks up its numbers in them. Problems collect in each input's findings while the
 * listing goes to the output stream; they are printed after it and then decide the status.
 */
#include "dump/dump_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dump/checks.h"
#include "dump/listing.h"
#include "dump/options.h"

namespace wthor_dump {

namespace {

struct TInput {
  std::string Path;
  std::string Bytes;
  TFileKind Kind = TFileKind::GameDatabase;
  TFindings Findings;
};

// Prints the findings about `path`; true when there were any.
bool Report(const std::string& path, const TFindings& findings, std::ostream& err) {
  // Messages may hold fewer entries than Count: with 25 findings and 20 messages kept, the last
  // line says 5 more. The result rests on Count alone.
  for (const std::string& message : findings.Messages)
    err << "wthor-dump: " << path << ": " << message << "\n";
  if (findings.Count > findings.Messages.size())
    err << "wthor-dump: " << path << ": " << findings.Count - findings.Messages.size()
        << " more problems not shown\n";
  return findings.Count > 0;
}

int UsageError(const std::string& message, std::ostream& err) {
  err << "wthor-dump: " << message << "\n" << UsageText;
  return ExitUsage;
}

bool Read(const std::string& path, std::string& bytes, std::ostream& err) {
  std::string reason;
  if (ReadWholeFile(path, bytes, reason)) return true;
  err << "wthor-dump: cannot read " << path << ": " << reason << "\n";
  return false;
}

// Flushing comes before the test because a buffered write may fail only when it reaches the
// system. A failed stream replaces `status`, so a full disk gives 1 even for well-formed input.
int Flushed(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (!out) {
    err << "wthor-dump: cannot write the listing to standard output\n";
    return ExitMalformed;
  }
  return status;
}

const char* KindsName(TFileKind kind) {
  switch (kind) {
    case TFileKind::GameDatabase:
      return "game databases";
    case TFileKind::PlayerFile:
      return "player files";
    case TFileKind::TournamentFile:
      return "tournament files";
  }
  return "";
}

const char* PartOption(TFileKind kind) {
  switch (kind) {
    case TFileKind::GameDatabase:
      return "--games";
    case TFileKind::PlayerFile:
      return "--players";
    case TFileKind::TournamentFile:
      return "--tournaments";
  }
  return "";
}

// An explicit part is returned even when no such file was given, which the caller has to check.
// With TPart::Default the tournament kind comes last, and it is present then because at least one
// file was given and it was of neither other kind.
TFileKind ListedKind(TPart part, const TInput* database, const TInput* players) {
  switch (part) {
    case TPart::Games:
      return TFileKind::GameDatabase;
    case TPart::Players:
      return TFileKind::PlayerFile;
    case TPart::Tournaments:
      return TFileKind::TournamentFile;
    case TPart::Default:
      break;
  }
  return database  ? TFileKind::GameDatabase
         : players ? TFileKind::PlayerFile
                   : TFileKind::TournamentFile;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat status {};
  // The size only reserves memory. The loop below reads until read() returns 0, so a pipe or a
  // growing file is still read to its end.
  if (fstat(fd, &status) == 0 && status.st_size > 0) bytes.reserve(size_t(status.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is turned into text before close(), which may overwrite it.
      reason = std::strerror(errno);
      close(fd);
      return false;
    }
    bytes.append(buffer, size_t(n));
  }
  close(fd);
  return true;
}

int RunWthorDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) return UsageError(error, err);
  if (options.Help) {
    out << HelpText;
    return Flushed(out, err, ExitListed);
  }
  if (options.Version) {
    out << "wthor-dump (wthorize) " WTHOR_DUMP_VERSION "\n";
    return Flushed(out, err, ExitListed);
  }

  // Sized once and not resized later, so the pointers into it kept in byKind stay valid.
  std::vector<TInput> inputs(options.Files.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].Path = options.Files[i];
    if (!Read(inputs[i].Path, inputs[i].Bytes, err)) return ExitMalformed;
    inputs[i].Kind = DetectFileKind(inputs[i].Path, inputs[i].Bytes);
  }
  // A file that cannot be WTHOR at all is not listed: its "header" would be noise.
  bool foreign = false;
  for (const TInput& input : inputs) {
    const std::string reason = WhyNotWthor(input.Kind, input.Bytes);
    if (reason.empty()) continue;
    err << "wthor-dump: " << input.Path << ": not a WTHOR file (" << reason << ")\n";
    foreign = true;
  }
  if (foreign) return ExitMalformed;

  TInput* byKind[3] = {nullptr, nullptr, nullptr};
  for (TInput& input : inputs) {
    // A reference to the array element, so the assignment below fills byKind itself. The kind's
    // value is the index and must stay within 0 to 2.
    TInput*& slot = byKind[static_cast<int>(input.Kind)];
    if (slot != nullptr)
      return UsageError(slot->Path + " and " + input.Path + " are both " + KindsName(input.Kind) +
                            "; give at most one file of each kind",
                        err);
    slot = &input;
  }
  TInput* database = byKind[static_cast<int>(TFileKind::GameDatabase)];
  TInput* players = byKind[static_cast<int>(TFileKind::PlayerFile)];
  TInput* tournaments = byKind[static_cast<int>(TFileKind::TournamentFile)];
  const TFileKind listed = ListedKind(options.Part, database, players);
  if (byKind[static_cast<int>(listed)] == nullptr)
    return UsageError(
        std::string(PartOption(listed)) + " needs " + KindName(listed) + " among the files", err);

  std::vector<std::string> playerNames, tournamentNames;
  if (players) playerNames = ReadNames(players->Kind, players->Bytes, players->Findings);
  if (tournaments)
    tournamentNames = ReadNames(tournaments->Kind, tournaments->Bytes, tournaments->Findings);
  // --check wins over --csv and --json.
  const TFormat format = options.CheckOnly ? TFormat::Nothing : options.Format;
  // The database is walked even when another part is listed, with TFormat::Nothing, so its
  // findings still reach the report and the exit status.
  if (database) {
    const TNameFiles names = {players ? &playerNames : nullptr,
                              tournaments ? &tournamentNames : nullptr};
    ListGameDatabase(database->Bytes, names,
                     listed == TFileKind::GameDatabase ? format : TFormat::Nothing, out,
                     database->Findings);
  }
  if (listed != TFileKind::GameDatabase) {
    const TInput& file = *byKind[static_cast<int>(listed)];
    ListNameFile(file.Kind, HeaderOf(file.Bytes),
                 listed == TFileKind::PlayerFile ? playerNames : tournamentNames, format, out);
  }

  // Report stands left of || so that it runs for every input; the other way round, the first
  // malformed file would silence the ones after it.
  bool malformed = false;
  for (const TInput& input : inputs)
    malformed = Report(input.Path, input.Findings, err) || malformed;
  return Flushed(out, err, malformed ? ExitMalformed : ExitListed);
}

}  // namespace wthor_dump
