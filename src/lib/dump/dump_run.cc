#include "dump/dump_run.h"

#include <algorithm>
#include <initializer_list>

#include "dump/checks.h"
#include "dump/game_picture.h"
#include "dump/listing.h"
#include "dump/options.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "io/shown.h"

namespace wthor_dump {

namespace {

using wthorize::Shown;

struct TInput {
  std::string Path;
  std::string Bytes;
  TFileKind Kind = TFileKind::GameDatabase;
  TFindings Findings;
};

// Prints the findings about `path`; true when there were any.
bool Report(const std::string& path, const TFindings& findings, std::ostream& err) {
  for (const std::string& message : findings.Messages)
    err << "wthor-dump: " << Shown(path) << ": " << Shown(message) << "\n";
  if (findings.Count > findings.Messages.size())
    err << "wthor-dump: " << Shown(path) << ": " << findings.Count - findings.Messages.size()
        << " more problems not shown\n";
  return findings.Count > 0;
}

int UsageError(const std::string& message, std::ostream& err) {
  err << "wthor-dump: " << Shown(message) << "\n" << TryHelpText;
  return ExitUsage;
}

bool Read(const std::string& path, std::string& bytes, std::ostream& err) {
  std::string reason;
  if (ReadWholeFile(path, bytes, reason)) return true;
  err << "wthor-dump: " << Shown(reason) << "\n";
  return false;
}

int Flushed(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (!out) {
    err << "wthor-dump: cannot write the listing to standard output\n";
    return ExitMalformed;
  }
  return status;
}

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

// A name as the chosen output shows it: decoded from ISO-8859-1, or its bytes.
std::string NameShown(const std::string& name, bool decode) {
  return decode ? Latin1ToUtf8(name) : name;
}

std::string NameOf(uint32_t number, const std::vector<std::string>* names, const char* what,
                   bool decode) {
  if (names != nullptr && number < names->size()) return NameShown((*names)[number], decode);
  return std::string(what) + " " + std::to_string(number);
}

// Prints the transcript of one game, or its position after a move, as text or SVG.
int Picture(const TOptions& options, const TInput& database, const TNameFiles& names,
            bool decodeText, bool terminal, std::ostream& out, std::ostream& err) {
  const TWthorHeader header = HeaderOf(database.Bytes);
  const TBoardGeometry& board = *BoardOfSize(header.BoardSize);
  const std::string file = "wthor-dump: " + Shown(database.Path) + ": ";
  const size_t games = WholeRecords(database.Bytes, board.RecordSize);
  if (options.Game > games) {
    err << file << "no game " << options.Game << ": the database holds " << games << " games\n";
    return ExitMalformed;
  }
  if (options.Picture == TPicture::Board && board.Size != 8) {
    err << file << "'--board' replays games of the 8x8 board only\n";
    return ExitMalformed;
  }
  const std::string_view record = RecordAt(database.Bytes, board.RecordSize, options.Game - 1);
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
  const std::string_view moves = record.substr(RecordMoves);
  std::string error;
  const std::string game = "game " + std::to_string(options.Game) + ": ";
  if (options.Picture == TPicture::Transcript) {
    TTranscript transcript;
    if (!TranscriptOf(board, moves, transcript, error)) {
      err << file << game << Shown(error) << "\n";
      return ExitMalformed;
    }
    out << (options.Svg ? TranscriptSvg(summary, transcript) : TranscriptText(summary, transcript));
  } else {
    TPosition position;
    if (!PositionAfter(moves, options.Move, position, error)) {
      err << file << game << Shown(error) << "\n";
      return ExitMalformed;
    }
    out << (options.Svg ? PositionSvg(summary, position) : PositionText(summary, position));
  }
  return ExitListed;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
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
  } catch (const wthorize::RunFailure& failure) {
    // The operating system's words where the failure has them ("cannot open x: No such file
    // or directory"); else the input reading's own ("Not a regular file: it is a FIFO").
    reason = !failure.Brief.empty()
                 ? failure.Brief
                 : "cannot " + std::string(verb) + " " + path + ": " + failure.Message;
    return false;
  }
  return true;
}

int RunWthorDump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 TDumpSurroundings surroundings) {
  TOptions options;
  std::string error;
  if (!ParseOptions(args, options, error)) return UsageError(error, err);
  if (options.Help) {
    out << HelpText;
    return Flushed(out, err, ExitListed);
  }
  if (options.Version) {
    out << VersionText();
    return Flushed(out, err, ExitListed);
  }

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
    err << "wthor-dump: " << Shown(input.Path) << ": not a WTHOR file (" << reason << ")\n";
    foreign = true;
  }
  if (foreign) return ExitMalformed;

  std::vector<TInput*> databases;
  TInput* players = nullptr;
  TInput* tournaments = nullptr;
  for (TInput& input : inputs) {
    if (input.Kind == TFileKind::GameDatabase) {
      databases.push_back(&input);
      continue;
    }
    TInput*& slot = input.Kind == TFileKind::PlayerFile ? players : tournaments;
    if (slot != nullptr)
      return UsageError(slot->Path + " and " + input.Path + " are both " + KindsName(input.Kind) +
                            "; give at most one player file and one tournament file",
                        err);
    slot = &input;
  }
  if (options.Picture != TPicture::None && databases.size() != 1)
    return UsageError(
        std::string(options.Picture == TPicture::Transcript ? "'--game'" : "'--board'") +
            " needs one game database among the files, not " + std::to_string(databases.size()),
        err);
  const TFileKind listed = ListedKind(options.Part, !databases.empty(), players);
  const TInput* listedFile = listed == TFileKind::PlayerFile       ? players
                             : listed == TFileKind::TournamentFile ? tournaments
                                                                   : nullptr;
  if (listed != TFileKind::GameDatabase ? listedFile == nullptr : databases.empty())
    return UsageError(
        std::string(WordsOf(listed).Option) + " needs " + KindName(listed) + " among the files",
        err);

  std::vector<std::string> playerNames, tournamentNames;
  if (players) playerNames = ReadNames(players->Kind, players->Bytes, players->Findings);
  if (tournaments)
    tournamentNames = ReadNames(tournaments->Kind, tournaments->Bytes, tournaments->Findings);
  const TNameFiles names = {players ? &playerNames : nullptr,
                            tournaments ? &tournamentNames : nullptr};
  const bool decodeText = !options.Raw && surroundings.Utf8Locale;
  if (options.Picture != TPicture::None) {
    const int status =
        Picture(options, *databases[0], names, decodeText, surroundings.Terminal, out, err);
    return Flushed(out, err, status);
  }

  const TFormat format = options.CheckOnly ? TFormat::Nothing : options.Format;
  const TCellText cells = format == TFormat::Text ? TCellText{decodeText, surroundings.Terminal}
                                                  : TCellText{!options.Raw, false};
  std::vector<TDatabaseInput> listedDatabases;
  for (TInput* database : databases)
    listedDatabases.push_back({database->Path, database->Bytes, &database->Findings});
  const std::vector<TBeyondNames> beyond =
      ListGameDatabases(listedDatabases, names,
                        listed == TFileKind::GameDatabase ? format : TFormat::Nothing, cells, out);
  if (listed != TFileKind::GameDatabase)
    ListNameFile(listedFile->Kind, HeaderOf(listedFile->Bytes),
                 listed == TFileKind::PlayerFile ? playerNames : tournamentNames, format, cells,
                 out);

  bool malformed = false;
  for (const TInput& input : inputs) {
    malformed = Report(input.Path, input.Findings, err) || malformed;
    if (input.Kind != TFileKind::GameDatabase) continue;
    // Records that name players or tournaments beyond the given files: the pair is mismatched,
    // as a database committed without its own player file would be.
    const size_t d = static_cast<size_t>(std::find(databases.begin(), databases.end(), &input) -
                                         databases.begin());
    const struct {
      size_t Games;
      const TInput* File;
      size_t Names;
      const char* What;
    } pairs[] = {{beyond[d].Players, players, playerNames.size(), "player"},
                 {beyond[d].Tournaments, tournaments, tournamentNames.size(), "tournament"}};
    for (const auto& pair : pairs)
      if (pair.Games > 0)
        err << "wthor-dump: " << Shown(input.Path) << " and " << Shown(pair.File->Path)
            << " do not belong together: " << pair.Games
            << (pair.Games == 1 ? " game names " : " games name ") << "a " << pair.What
            << " number beyond the " << pair.Names << " names of " << Shown(pair.File->Path)
            << "\n";
  }
  return Flushed(out, err, malformed ? ExitMalformed : ExitListed);
}

}  // namespace wthor_dump
