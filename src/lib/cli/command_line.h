// Reading a command line the way getopt_long does, with its words for what it refuses, from a
// table of options that also gives the lines of --help (cli/help_text.h).
//
// Whatever the environment says (POSIXLY_CORRECT included): options and operands in any order,
// their order kept; "--" ends the options; a lone "-" is an operand; short options may be
// grouped ("-kz", "-j4", "-j 4"); a long option may be shortened to any prefix that names one
// option alone and takes its argument as "--name=ARG" or, when it requires one, as the next
// word; an optional argument is given only with "=" (short: attached). "--=ARG" is an
// unrecognized option, not a prefix of every one. Options are applied in the order given and
// the first refusal ends the parse, so a wrong value is reported before a later unknown option:
// every refusal is a UsageFailure (cli/usage_failure.h), thrown by the parse or by the option.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wthorize::cli {

enum class TArgument : uint8_t { None, Required, Optional };

// How an option is written and shown in --help.
struct TOptionEntry {
  std::string_view Long;
  char Short = 0;  // 0: a long option only
  TArgument Argument = TArgument::None;
  std::string_view ArgumentName;  // as --help shows it
  std::string_view Help;          // the text of its --help line; a '\n' breaks the line there
};

// Takes the option's argument into `record`; throws a UsageFailure (FailUsage) for a value it
// cannot take. As getopt_long's optarg, an argument not given (an option without one, or an
// optional one left out) is null, argument.data() == nullptr; one given is never null, though
// it may be empty ("--stats=", "--jobs ''").
template <class TRecord>
using TApply = void (*)(TRecord& record, std::string_view argument);

// One option of a program's table: an entry and what it does.
template <class TRecord>
struct TOption {
  std::string_view Long;
  char Short;
  TArgument Argument;
  std::string_view ArgumentName;
  TApply<TRecord> Apply;
  std::string_view Help;
};

// A name as a template argument, for one apply function that serves several options:
// Set<&TRecord::Database, "database">. View() lasts as long as the program.
template <size_t N>
struct TName {
  char Text[N];
  consteval TName(const char (&text)[N]) { std::copy_n(text, N, Text); }
  constexpr std::string_view View() const { return {Text, N - 1}; }
};

// The member of `record` that `Path` leads to: one pointer to a member of the record (or of its
// base), or several, each into the member before (&TLine::Run, &TRunOptions::KeepGoing).
template <auto... Path, class TRecord>
constexpr auto& MemberOf(TRecord& record) {
  return (record .* ... .* Path);
}

// For an option without an argument: sets the flag at `Path` (as MemberOf) to true.
template <class TRecord, auto... Path>
void SetFlag(TRecord& record, std::string_view) {
  MemberOf<Path...>(record) = true;
}

// The two options that every program has, each setting its flag.
template <class TRecord, auto Flag>
inline constexpr TOption<TRecord> HelpOption = {
    "help", 'h', TArgument::None, {}, SetFlag<TRecord, Flag>, "display this help and exit"};
template <class TRecord, auto Flag>
inline constexpr TOption<TRecord> VersionOption = {"version", 0, TArgument::None, {},
                                                   SetFlag<TRecord, Flag>,
                                                   "output version information and exit"};

// How outside text (the words of the command line) is shown in a message: every control byte
// escaped. Null: as io's Shown does it (\ooo).
using TShow = std::string (*)(std::string_view text);

// Applies the option of `options` at `index` with its argument; throws a UsageFailure to refuse.
using TApplyAt = std::function<void(size_t index, std::string_view argument)>;

// Reads `args` (the words after the program's name): each option is handed to `apply`, each
// operand appended to `operands`. Throws a UsageFailure with a one-line reason (getopt_long's
// words) for a wrong option; the refusal of `apply` goes through as it was thrown.
void ParseWords(const std::vector<std::string>& args, std::span<const TOptionEntry> options,
                const TApplyAt& apply, std::vector<std::string>& operands, TShow show = nullptr);

// The entries of a program's table.
template <class TRecord, size_t N>
constexpr std::array<TOptionEntry, N> EntriesOf(const TOption<TRecord> (&options)[N]) {
  std::array<TOptionEntry, N> entries{};
  for (size_t i = 0; i < N; ++i)
    entries[i] = {options[i].Long, options[i].Short, options[i].Argument, options[i].ArgumentName,
                  options[i].Help};
  return entries;
}

// ParseWords over a program's table, each option applied to `record`.
template <class TRecord, size_t N>
void ParseArguments(const std::vector<std::string>& args, const TOption<TRecord> (&options)[N],
                    TRecord& record, std::vector<std::string>& operands, TShow show = nullptr) {
  const std::array<TOptionEntry, N> entries = EntriesOf(options);
  ParseWords(
      args, entries,
      [&](size_t index, std::string_view argument) { options[index].Apply(record, argument); },
      operands, show);
}

}  // namespace wthorize::cli
