// wthor-dump's command line: getopt_long's words for a wrong one, the files it cannot read (the
// converter's input reading, regular files only), --help and --version, and the README's
// examples run as they are written.
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "dump_fixture.h"
#include "dump_parsers.h"

namespace {

using namespace dump_test;

// Builds the table of command lines for the parameterized test below it, each with its files,
// arguments, standard output, error text and exit status. Status 2 stands for a wrong command
// line, 1 for a file that cannot be read and 0 for a good run. The tests after the table take what
// fixed text cannot express: the layout and columns of the help, the version pattern, an output
// device that is full, a FIFO, and the README's commands run through a shell.
std::vector<TCommandCase> CommandLineCases() {
  const std::string alice = PlayerFile({"???", "Alice"});
  const std::string game = GameRecord(1, 0, 33, {56, 64});
  // Many rows name a.wtb without creating it and still expect status 2 and not a failed open, so
  // options are judged before files are opened. TwoPlayerFiles, APartWithoutItsFile and
  // AGameOfTwoDatabases do create theirs, because the error depends on the kinds of the files. A
  // prefix is enough when one option fits, as with --pl; --js fits two and is refused, while
  // --json counts as itself although --jsonl begins with it.
  return {
      // Wrong command lines: getopt_long's words, then the line that points to --help.
      {"NoArguments", {}, {}, "", Usage("no file given"), 2},
      {"OnlyOptions", {}, {"--csv"}, "", Usage("no file given"), 2},
      {"AnUnknownOption", {}, {"--xml", "a.wtb"}, "", Usage("unrecognized option '--xml'"), 2},
      {"AnUnknownOptionWithAnArgument",
       {},
       {"--xml=1", "a.wtb"},
       "",
       Usage("unrecognized option '--xml=1'"),
       2},
      {"AnUnknownShortOption", {}, {"-hq", "a.wtb"}, "", Usage("invalid option -- 'q'"), 2},
      {"AnAmbiguousOption",
       {},
       {"--js", "a.wtb"},
       "",
       Usage("option '--js' is ambiguous; possibilities: '--json' '--jsonl'"),
       2},
      {"AnArgumentNotAllowed",
       {},
       {"--csv=yes", "a.wtb"},
       "",
       Usage("option '--csv' doesn't allow an argument"),
       2},
      {"AnArgumentMissing",
       {},
       {"a.wtb", "--game"},
       "",
       Usage("option '--game' requires an argument"),
       2},
      {"ANoGameNumber",
       {},
       {"--game=0", "a.wtb"},
       "",
       Usage("invalid argument '0' for '--game': give the game's number, from 1"),
       2},
      {"ABoardWithoutItsMove",
       {},
       {"--board", "3", "a.wtb"},
       "",
       Usage(
           "invalid argument '3' for '--board': give GAME:MOVE, the game from 1, the move from 0"),
       2},
      {"CsvAndJson",
       {},
       {"--csv", "--json", "a.wtb"},
       "",
       Usage("options '--csv' and '--json' exclude each other"),
       2},
      {"TwoParts",
       {},
       {"--games", "--players", "a.wtb"},
       "",
       Usage("options '--games' and '--players' exclude each other"),
       2},
      {"AGameAndAFormat",
       {},
       {"--game=1", "--csv", "a.wtb"},
       "",
       Usage("options '--game' and '--csv' exclude each other"),
       2},
      {"SvgAlone",
       {},
       {"--svg", "a.wtb"},
       "",
       Usage("option '--svg' needs '--game' or '--board'"),
       2},
      {"AControlByteInAnOption",
       {},
       {"--x\033]0;T\007", "a.wtb"},
       "",
       Usage("unrecognized option '--x\\033]0;T\\007'"),
       2},
      {"TwoPlayerFiles",
       {{"a.jou", alice}, {"b.jou", alice}},
       {"a.jou", "b.jou"},
       "",
       Usage("a.jou and b.jou are both player files; give at most one player file and one "
             "tournament file"),
       2},
      {"APartWithoutItsFile",
       {{"a.wtb", Database(1, game)}, {"p.jou", alice}},
       {"--tournaments", "a.wtb", "p.jou"},
       "",
       Usage("'--tournaments' needs a tournament file among the files"),
       2},
      {"AGameOfTwoDatabases",
       {{"a.wtb", Database(1, game)}, {"b.wtb", Database(1, game)}},
       {"--game=1", "a.wtb", "b.wtb"},
       "",
       Usage("'--game' needs one game database among the files, not 2"),
       2},

      // Files that cannot be read: the converter's input reading, regular files only.
      {"AMissingFile",
       {},
       {"none.wtb"},
       "",
       "wthor-dump: cannot open none.wtb: No such file or directory\n",
       1},
      {"AMissingPlayerFile",
       {{"a.wtb", Database(1, game)}},
       {"a.wtb", "none.jou"},
       "",
       "wthor-dump: cannot open none.jou: No such file or directory\n",
       1},
      {"ADirectory",
       {},
       {"."},
       "",
       "wthor-dump: cannot open .: Not a regular file: it is a directory\n",
       1},
      {"ADevice",
       {},
       {"/dev/null"},
       "",
       "wthor-dump: cannot open /dev/null: Not a regular file: it is a character device\n",
       1},
      {"DoubleDashEndsTheOptions",
       {{"--csv", alice}},
       {"--json", "--", "--csv"},
       "[\n{\"number\":0,\"name\":\"???\"},\n{\"number\":1,\"name\":\"Alice\"}\n]\n",
       "",
       0},
      {"AnOptionAfterTheFilesAndAPrefix",
       {{"p.jou", alice}},
       {"p.jou", "--jsonl", "--pl"},
       "{\"number\":0,\"name\":\"???\"}\n{\"number\":1,\"name\":\"Alice\"}\n",
       "",
       0},
  };
}

// GoogleTest runs this body once for each row, so one failing command line does not keep the
// others from running.
TEST_P(CommandTest, PrintsAndExitsAsExpected) { ExpectCommand(GetParam()); }

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandTest, ::testing::ValuesIn(CommandLineCases()),
                         TCaseName());

// --help names every column that a listing can have.
TEST_F(DumpTest, HelpListsTheColumns) {
  const TDumpResult help = RunDump({"--help"});
  // The + 1 keeps the newline in the compared text. If there were no newline, npos + 1 would wrap
  // to 0 and the empty string would fail the comparison.
  EXPECT_EQ(help.Stdout.substr(0, help.Stdout.find('\n') + 1),
            "Usage: wthor-dump [OPTION]... FILE...\n");
  // The newline at the end also matters to the loop below, which measures text up to a newline and
  // would pass over an unfinished last line.
  EXPECT_TRUE(help.Stdout.ends_with("\nReport bugs to: the wthorize project's issue tracker.\n"));
  // The newline is not counted in end - start, so a line of 79 characters passes and one of 80
  // fails.
  for (size_t start = 0, end; (end = help.Stdout.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << help.Stdout.substr(start, end - start);
  EXPECT_EQ(help.Stderr, "");
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_EQ(RunDump({"-h"}).Stdout, help.Stdout);

  // Neither file has a record, so the CSV output is its header row alone. The column names thus
  // come from the program itself, and a column added there without a line in the help fails here.
  WriteFile("a.wtb", Database(0, ""));
  WriteFile("t.trn", TournamentFile({}));
  // Two runs, because the columns depend on the files given: a database with a tournament file,
  // then a tournament file by itself.
  for (const auto& args : {std::vector<std::string>{"--csv", "a.wtb", "t.trn"},
                           std::vector<std::string>{"--csv", "t.trn"}}) {
    TRows records;
    std::string error;
    ASSERT_TRUE(dump_parsers::ParseCsv(RunDump(args).Stdout, records, error)) << error;
    ASSERT_EQ(records.size(), 1u);
    // The column must stand on an indented line of the help, as its first word or after one other
    // word, with a space behind it. The space keeps a column from being found as the mere
    // beginning of a longer name.
    for (const std::string& column : records[0])
      EXPECT_TRUE(std::regex_search(help.Stdout, std::regex("\n +(\\w+ +)?" + column + " ")))
          << column;
  }
}

TEST_F(DumpTest, Version) {
  const TDumpResult version = RunDump({"--version"});
  // regex_match has to cover the whole output, so extra text before or after fails. The version
  // may be any three numbers, which spares this test a change at each release.
  EXPECT_TRUE(std::regex_match(
      version.Stdout,
      std::regex("wthor-dump \\(wthorize\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"
                 "Copyright \\(C\\) 2026 the wthorize developers\\.\n"
                 "License MIT: see the LICENSE file that comes with this program\\.\n"
                 "This is free software: you are free to change and redistribute it\\.\n"
                 "There is NO WARRANTY, to the extent permitted by law\\.\n")))
      << version.Stdout;
  EXPECT_EQ(version.ExitStatus, 0);
}
// Standard output that cannot take what is written to it fails the run, whatever was written.
TEST_F(DumpTest, AnOutputThatCannotBeWrittenFails) {
  WriteFile("a.wtb", Database(1, GameRecord(1, 0, 33, {56, 64})));
  TRunSetup full;
  // On Linux, opening /dev/full succeeds and each write to it fails with ENOSPC, as on a full
  // disk.
  full.StdoutPath = "/dev/full";
  // One command for each sort of output. Short output can sit in a buffer until it is flushed, so
  // the error may appear only then; a program that checks just its earlier writes would exit with
  // 0 here.
  for (const auto& args : {std::vector<std::string>{"--help"},
                           {"--version"},
                           {"a.wtb"},
                           {"--json", "a.wtb"},
                           {"--game=1", "a.wtb"},
                           {"--board=1:1", "a.wtb"}}) {
    SCOPED_TRACE(args[0]);
    const TDumpResult result = RunDump(args, "C", full);
    EXPECT_EQ(result.Stderr, "wthor-dump: cannot write the listing to standard output\n");
    EXPECT_EQ(result.ExitStatus, 1);
  }
}

TEST_F(DumpTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  // A plain open of a FIFO for reading blocks until someone opens it for writing, and nobody does
  // here. A program that looked at the file type only after such an open would hang instead of
  // printing the message.
  ASSERT_EQ(Run("/usr/bin/mkfifo", {"a.wtb"}).ExitStatus, 0);
  const TDumpResult result = RunDump({"a.wtb"});
  EXPECT_EQ(result.Stderr, "wthor-dump: cannot open a.wtb: Not a regular file: it is a FIFO\n");
  EXPECT_EQ(result.ExitStatus, 1);
}
// The README's examples that run the build tree's programs from examples/ run as they are
// written, in a copy of the source tree's examples/ beside this build's programs; the quick
// start's conversion comes first in the README and makes the files the others look into.
TEST_F(DumpTest, TheReadmeExamplesRunWhereTheySay) {
  std::ifstream readme(WTHORIZE_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::vector<std::string> examples;
  // Matches a line indented by four spaces and captures the command from its opening parenthesis
  // to the first closing one; text after that is dropped. A command with a closing parenthesis
  // inside would be cut short.
  const std::regex example(R"(^    (\(cd examples && \.\./build/default/[^)]*\)).*)");
  for (std::string line; std::getline(readme, line);)
    if (std::smatch match; std::regex_match(line, match, example)) examples.push_back(match[1]);
  // Guards against a README whose new layout no longer matches the pattern: with no examples
  // found, the loop below would pass without running anything.
  ASSERT_GE(examples.size(), 6u);
  EXPECT_EQ(examples[0], "(cd examples && ../build/default/wthorize)");

  std::ifstream in(WTHORIZE_SOURCE_DIR "/examples/ggs-2002-sample.ggf", std::ios::binary);
  ASSERT_EQ(Run("/bin/mkdir", {"-p", "examples", "build"}).ExitStatus, 0);
  WriteFile("examples/ggs-2002-sample.ggf", std::string(std::istreambuf_iterator<char>(in), {}));
  // Cuts the program's path at its last slash, which leaves the directory of this build's
  // programs.
  const std::string binaries =
      std::string(WTHOR_DUMP_BINARY).substr(0, std::string(WTHOR_DUMP_BINARY).rfind('/'));
  // With this link, ../build/default seen from examples/ leads to the programs of this build,
  // whatever its directory is called.
  ASSERT_EQ(Run("/bin/ln", {"-s", binaries, "build/default"}).ExitStatus, 0);
  for (const std::string& command : examples) {
    SCOPED_TRACE(command);
    // The commands need a shell for their parentheses, cd and &&. The cd happens in a subshell,
    // and each command starts anew from the test's directory.
    const TProgramResult result = Run("/bin/sh", {"-c", command});
    EXPECT_EQ(result.ExitStatus, 0);
  }
  // An exit status of 0 does not prove that anything was written, so the database from the
  // conversion is looked at as well.
  EXPECT_FALSE(ReadFile("examples/GGS_2002.wtb").empty());
}

}  // namespace
