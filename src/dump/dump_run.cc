#include "dump/dump_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dump/checks.h"
#include "dump/listing.h"

namespace wthor_dump {

namespace {

constexpr const char* Usage =
    "usage: wthor-dump FILE.wtb [PLAYERS.JOU]   list a WTHOR game database\n"
    "       wthor-dump PLAYERS.JOU              list a WTHOR player file\n";

const char* KindName(TFileKind kind) {
  switch (kind) {
    case TFileKind::GameDatabase:
      return "a game database";
    case TFileKind::PlayerFile:
      return "a player file";
    case TFileKind::TournamentFile:
      return "a tournament file";
  }
  return "";
}

// Prints the findings about `path`; true when there were any.
bool Report(const std::string& path, const TFindings& findings, std::ostream& err) {
  for (const std::string& message : findings.Messages)
    err << "wthor-dump: " << path << ": " << message << "\n";
  if (findings.Count > findings.Messages.size())
    err << "wthor-dump: " << path << ": " << findings.Count - findings.Messages.size()
        << " more problems not shown\n";
  return findings.Count > 0;
}

int UsageError(const std::string& message, std::ostream& err) {
  err << "wthor-dump: " << message << "\n" << Usage;
  return ExitUsage;
}

bool Read(const std::string& path, std::string& bytes, std::ostream& err) {
  std::string reason;
  if (ReadWholeFile(path, bytes, reason)) return true;
  err << "wthor-dump: cannot read " << path << ": " << reason << "\n";
  return false;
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
  if (fstat(fd, &status) == 0 && status.st_size > 0) bytes.reserve(size_t(status.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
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
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    out << Usage;
    return ExitListed;
  }
  if (args.empty() || args.size() > 2) {
    err << Usage;
    return ExitUsage;
  }
  const std::string& path = args[0];
  std::string bytes;
  if (!Read(path, bytes, err)) return ExitMalformed;
  const TFileKind kind = DetectFileKind(path, bytes);
  bool malformed = false;
  if (args.size() == 1) {
    TFindings findings;
    if (kind == TFileKind::TournamentFile)
      Note(findings, "tournament files are not supported, only game databases and player files");
    else if (kind == TFileKind::PlayerFile)
      ListPlayerFile(bytes, out, findings);
    else
      ListGameDatabase(bytes, nullptr, out, findings);
    malformed = Report(path, findings, err);
  } else {
    const std::string& playerPath = args[1];
    if (kind != TFileKind::GameDatabase)
      return UsageError(path + " is " + KindName(kind) + "; the game database comes first", err);
    std::string playerBytes;
    if (!Read(playerPath, playerBytes, err)) return ExitMalformed;
    const TFileKind playerKind = DetectFileKind(playerPath, playerBytes);
    if (playerKind != TFileKind::PlayerFile)
      return UsageError(playerPath + " is " + KindName(playerKind) + ", not a player file", err);
    TFindings playerFindings, findings;
    const std::vector<std::string> names = ReadPlayerNames(playerBytes, playerFindings);
    malformed = Report(playerPath, playerFindings, err);
    ListGameDatabase(bytes, &names, out, findings);
    malformed = Report(path, findings, err) || malformed;
  }
  out.flush();
  if (!out) {
    err << "wthor-dump: cannot write the listing to standard output\n";
    return ExitMalformed;
  }
  return malformed ? ExitMalformed : ExitListed;
}

}  // namespace wthor_dump
