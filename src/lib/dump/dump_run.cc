#include "dump/dump_run.h"

#include <initializer_list>

#include "cli/usage_failure.h"
#include "dump/checks.h"
#include "dump/dump_failure.h"
#include "dump/game_picture.h"
#include "dump/listing.h"
#include "dump/options.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/shown.h"

namespace wthor_dump {

namespace {

namespace cli = wthorize::cli;
using wthorize::Shown;

struct TInput {
  std::string Path;
  std::string Bytes;
  TFileKind Kind = TFileKind::GameDatabase;
  TFindings Findings;
};

// The given files by what they are: the game databases in the order given, at most one player
// file and one tournament file, and the kind of file that is listed.
struct TRoles {
  std::vector<TInput*> Databases;
  TInput* Players = nullptr;
  TInput* Tournaments = nullptr;
  TFileKind Listed = TFileKind::GameDatabase;
};

// The names of the player and the tournament file, by number (none for a file not given).
struct TNames {
  std::vector<std::string> Players, Tournaments;
};

// ---- Reading the files ----

// The whole file at `path`, read through the converter's input reading (a regular file only).
std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  const char* verb = "open";
  try {
    wthorize::TInputStream stream = wthorize::OpenInputStream(path, "wthor-dump");
    verb = "read";
    for (;;) {
      const std::string_view block = wthorize::ReadNextBlock(stream, "wthor-dump");
      if (block.empty()) break;
      bytes += block;
    }
    wthorize::CloseInputStream(stream, "wthor-dump");
  } catch (wthorize::RunFailure& failure) {
    // The operating system's words where the failure has them ("cannot open x: No such file
    // or directory"); else the input reading's own, said of what was being done ("cannot open
    // x: Not a regular file: it is a FIFO").
    if (failure.Brief.empty())
      failure.Brief = "cannot " + std::string(verb) + " " + path + ": " + failure.Message;
    throw;
  }
  return bytes;
}

// Every file, in the order given; the first that cannot be read ends the run.
std::vector<TInput> ReadInputs(const std::vector<std::string>& files) {
  std::vector<TInput> inputs(files.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].Path = files[i];
    inputs[i].Bytes = ReadWholeFile(files[i]);
    inputs[i].Kind = DetectFileKind(inputs[i].Path, inputs[i].Bytes);
  }
  return inputs;
}

// Reports every file that cannot be a WTHOR file at all: it is not listed, since its "header"
// would be noise. True when there was one.
bool ReportForeignFiles(const std::vector<TInput>& inputs, std::ostream& err) {
  bool foreign = false;
  for (const TInput& input : inputs) {
    const std::string reason = WhyNotWthor(input.Kind, input.Bytes);
    if (reason.empty()) continue;
    err << "wthor-dump: " << Shown(input.Path) << ": not a WTHOR file (" << reason << ")\n";
    foreign = true;
  }
  return foreign;
}

// ---- What the files are for ----

const char* KindsName(TFileKind kind) {
  return kind == TFileKind::PlayerFile ? "player files" : "tournament files";
}

TFileKind ListedKind(TPart part, bool databases, const TInput* players) {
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
  return databases ? TFileKind::GameDatabase
         : players ? TFileKind::PlayerFile
                   : TFileKind::TournamentFile;
}

// The name file that is listed; nullptr when the games are.
const TInput* ListedFile(const TRoles& roles) {
  return roles.Listed == TFileKind::PlayerFile       ? roles.Players
         : roles.Listed == TFileKind::TournamentFile ? roles.Tournaments
                                                     : nullptr;
}

// The files by kind. A wrong command line: two player files or two tournament files, a picture
// of other than one database, a part to list without its file.
TRoles RolesOf(std::vector<TInput>& inputs, const TOptions& options) {
  TRoles roles;
  for (TInput& input : inputs) {
    if (input.Kind == TFileKind::GameDatabase) {
      roles.Databases.push_back(&input);
      continue;
    }
    TInput*& slot = input.Kind == TFileKind::PlayerFile ? roles.Players : roles.Tournaments;
    if (slot != nullptr)
      cli::FailUsage(slot->Path + " and " + input.Path + " are both " + KindsName(input.Kind) +
                     "; give at most one player file and one tournament file");
    slot = &input;
  }
  if (options.Picture != TPicture::None && roles.Databases.size() != 1)
    cli::FailUsage(std::string(options.Picture == TPicture::Transcript ? "'--game'" : "'--board'") +
                   " needs one game database among the files, not " +
                   std::to_string(roles.Databases.size()));
  roles.Listed = ListedKind(options.Part, !roles.Databases.empty(), roles.Players);
  if (roles.Listed == TFileKind::GameDatabase ? roles.Databases.empty()
                                              : ListedFile(roles) == nullptr)
    cli::FailUsage(std::string(WordsOf(roles.Listed).Option) + " needs " + KindName(roles.Listed) +
                   " among the files");
  return roles;
}

// The names of the player and tournament files given; what is wrong in them goes to their
// findings.
TNames ReadNameFiles(const TRoles& roles) {
  TNames names;
  if (TInput* players = roles.Players)
    names.Players = ReadNames(players->Kind, players->Bytes, players->Findings);
  if (TInput* tournaments = roles.Tournaments)
    names.Tournaments = ReadNames(tournaments->Kind, tournaments->Bytes, tournaments->Findings);
  return names;
}

TNameFiles NameFilesOf(const TRoles& roles, const TNames& names) {
  return {roles.Players ? &names.Players : nullptr,
          roles.Tournaments ? &names.Tournaments : nullptr};
}

// ---- One game ----

// A name as the chosen output shows it: decoded from ISO-8859-1, or its bytes.
std::string NameShown(const std::string& name, bool decode) {
  return decode ? Latin1ToUtf8(name) : name;
}

std::string NameOf(uint32_t number, const std::vector<std::string>* names, const char* what,
                   bool decode) {
  if (names != nullptr && number < names->size()) return NameShown((*names)[number], decode);
  return std::string(what) + " " + std::to_string(number);
}

// The line above the picture of the game `record`, its names as the chosen output shows them.
TGameSummary SummaryOf(const TOptions& options, const TWthorHeader& header, std::string_view record,
                       const TNameFiles& names, bool decodeText, bool terminal) {
  const auto* at = reinterpret_cast<const uint8_t*>(record.data());
  // SVG is UTF-8 always; --raw keeps names that are UTF-8 already.
  const bool decode = options.Svg ? !options.Raw : decodeText;
  TGameSummary summary;
  summary.Game = options.Game;
  summary.Black = NameOf(GetU16(at + RecordBlackPlayer), names.Players, "player", decode);
  summary.White = NameOf(GetU16(at + RecordWhitePlayer), names.Players, "player", decode);
  summary.Tournament =
      NameOf(GetU16(at + RecordTournament), names.Tournaments, "tournament", decode);
  for (std::string* name : {&summary.Black, &summary.White, &summary.Tournament})
    if (options.Svg && options.Raw)
      *name = ValidUtf8OrLatin1(*name);
    else if (!options.Svg && terminal)
      *name = Shown(*name);
  summary.Year = header.GamesYear;
  summary.Score = at[RecordBlackScore];
  summary.Theoretical = at[RecordTheoreticalScore];
  return summary;
}

// The transcript of the game, or its position after a move, as text or SVG.
std::string Drawn(const TOptions& options, const TBoardGeometry& board, const TGameSummary& summary,
                  std::string_view moves) {
  if (options.Picture == TPicture::Transcript) {
    const TTranscript transcript = TranscriptOf(board, moves);
    return options.Svg ? TranscriptSvg(summary, transcript) : TranscriptText(summary, transcript);
  }
  const TPosition position = PositionAfter(moves, options.Move);
  return options.Svg ? PositionSvg(summary, position) : PositionText(summary, position);
}

// Pictures the game chosen of `database` to `out`.
void Picture(const TOptions& options, const TInput& database, const TNameFiles& names,
             bool decodeText, bool terminal, std::ostream& out) {
  const TWthorHeader header = HeaderOf(database.Bytes);
  const TBoardGeometry& board = *BoardOfSize(header.BoardSize);
  const size_t games = WholeRecords(database.Bytes, board.RecordSize);
  if (options.Game > games)
    FailDump(database.Path, "no game " + std::to_string(options.Game) + ": the database holds " +
                                std::to_string(games) + " games");
  if (options.Picture == TPicture::Board && board.Size != 8)
    FailDump(database.Path, "'--board' replays games of the 8x8 board only");
  const std::string_view record = RecordAt(database.Bytes, board.RecordSize, options.Game - 1);
  const TGameSummary summary = SummaryOf(options, header, record, names, decodeText, terminal);
  try {
    out << Drawn(options, board, summary, record.substr(RecordMoves));
  } catch (DumpFailure& failure) {
    // The replay knows the moves, not which game of which file they are.
    failure.Input = database.Path;
    failure.Message.insert(0, "game " + std::to_string(options.Game) + ": ");
    throw;
  }
}

// ---- The listing and its findings ----

// Lists the part chosen of the files to `out`, checking every database. Returns, for each
// database, how many of its records name players or tournaments beyond the given files.
std::vector<TBeyondNames> List(const TOptions& options, const TRoles& roles, const TNames& names,
                               bool decodeText, bool terminal, std::ostream& out) {
  const TFormat format = options.CheckOnly ? TFormat::Nothing : options.Format;
  const TCellText cells =
      format == TFormat::Text ? TCellText{decodeText, terminal} : TCellText{!options.Raw, false};
  std::vector<TDatabaseInput> databases;
  for (TInput* database : roles.Databases)
    databases.push_back({database->Path, database->Bytes, &database->Findings});
  const bool games = roles.Listed == TFileKind::GameDatabase;
  std::vector<TBeyondNames> beyond = ListGameDatabases(
      databases, NameFilesOf(roles, names), games ? format : TFormat::Nothing, cells, out);
  if (const TInput* listed = ListedFile(roles))
    ListNameFile(listed->Kind, HeaderOf(listed->Bytes),
                 listed->Kind == TFileKind::PlayerFile ? names.Players : names.Tournaments, format,
                 cells, out);
  return beyond;
}

// Prints the findings about `path`; true when there were any.
bool Report(const std::string& path, const TFindings& findings, std::ostream& err) {
  for (const std::string& message : findings.Messages)
    err << "wthor-dump: " << Shown(path) << ": " << Shown(message) << "\n";
  if (findings.Count > findings.Messages.size())
    err << "wthor-dump: " << Shown(path) << ": " << findings.Count - findings.Messages.size()
        << " more problems not shown\n";
  return findings.Count > 0;
}

// Records that name players or tournaments beyond the given files: the pair is mismatched, as a
// database committed without its own player file would be.
void ReportMismatch(const TInput& database, const TBeyondNames& beyond, const TRoles& roles,
                    const TNames& names, std::ostream& err) {
  const struct {
    size_t Games;
    const TInput* File;
    size_t Names;
    const char* What;
  } pairs[] = {{beyond.Players, roles.Players, names.Players.size(), "player"},
               {beyond.Tournaments, roles.Tournaments, names.Tournaments.size(), "tournament"}};
  for (const auto& pair : pairs)
    if (pair.Games > 0)
      err << "wthor-dump: " << Shown(database.Path) << " and " << Shown(pair.File->Path)
          << " do not belong together: " << pair.Games
          << (pair.Games == 1 ? " game names " : " games name ") << "a " << pair.What
          << " number beyond the " << pair.Names << " names of " << Shown(pair.File->Path) << "\n";
}

// Reports the findings of every file in the order given, each database's followed by the name
// files it does not belong with; true when there were any.
bool ReportFindings(const std::vector<TInput>& inputs, const TRoles& roles, const TNames& names,
                    const std::vector<TBeyondNames>& beyond, std::ostream& err) {
  bool malformed = false;
  size_t database = 0;  // the databases are in the order of the inputs
  for (const TInput& input : inputs) {
    malformed = Report(input.Path, input.Findings, err) || malformed;
    if (input.Kind == TFileKind::GameDatabase)
      ReportMismatch(input, beyond[database++], roles, names, err);
  }
  return malformed;
}

// ---- The run ----

// Standard output that does not take the whole listing (a full disk, a closed pipe) fails the
// run.
void EndOutput(std::ostream& out) {
  out.flush();
  if (!out) FailDump("", "cannot write the listing to standard output");
}

int DumpFiles(const TOptions& options, TDumpSurroundings surroundings, std::ostream& out,
              std::ostream& err) {
  std::vector<TInput> inputs = ReadInputs(options.Files);
  if (ReportForeignFiles(inputs, err)) return ExitMalformed;
  const TRoles roles = RolesOf(inputs, options);
  const TNames names = ReadNameFiles(roles);
  const bool decodeText = !options.Raw && surroundings.Utf8Locale;
  if (options.Picture != TPicture::None) {
    Picture(options, *roles.Databases[0], NameFilesOf(roles, names), decodeText,
            surroundings.Terminal, out);
    EndOutput(out);
    return ExitListed;
  }
  const std::vector<TBeyondNames> beyond =
      List(options, roles, names, decodeText, surroundings.Terminal, out);
  const bool malformed = ReportFindings(inputs, roles, names, beyond, err);
  EndOutput(out);
  return malformed ? ExitMalformed : ExitListed;
}

}  // namespace

int RunWthorDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TDumpSurroundings surroundings) {
  try {
    const TOptions options = ParseOptions(args);
    if (!options.Help && !options.Version) return DumpFiles(options, surroundings, out, err);
    if (options.Help)
      out << HelpText;
    else
      out << VersionText();
    EndOutput(out);
    return ExitListed;
  } catch (const cli::UsageFailure& failure) {
    err << cli::UsageErrorText("wthor-dump", failure.Message);
    return ExitUsage;
  } catch (const wthorize::RunFailure& failure) {  // DumpFailure among them
    err << "wthor-dump: " << Shown(FailureLine(failure)) << "\n";
    return ExitMalformed;
  }
}

}  // namespace wthor_dump
