/*
 * Splits command words into options and operands in the manner of getopt_long. ParseWords walks
 * the words once; ReadLong and ReadShort look an option up in the table, settle its argument and
 * call Apply with its table index, moving the shared word index on when the argument is the next
 * word. Options are applied as they are met, so those before a faulty word have already taken
 * effect when it is refused.
 */
#include "cli/command_line.h"

#include "cli/usage_failure.h"
#include "io/shown.h"

namespace wthorize::cli {

namespace {

struct TParse {
  const std::vector<std::string>& Args;
  std::span<const TOptionEntry> Options;
  const TApplyAt& Apply;
  TShow Show;

  size_t IndexOf(const TOptionEntry& option) const {
    // The index is a distance between addresses, so `option` must be an element of Options and not
    // a copy; the Find functions return references and pointers into the table for this.
    return static_cast<size_t>(&option - Options.data());
  }

  // The option that `name` names: itself, or the one option it begins; refused with
  // getopt_long's message for none or several. `word` is the whole word.
  const TOptionEntry& FindLong(std::string_view name, const std::string& word) const {
    std::vector<const TOptionEntry*> prefixed;
    for (const TOptionEntry& option : Options) {
      // An exact name wins over longer ones: with "out" and "output" in the table, "--out" is
      // accepted and "--ou" is ambiguous.
      if (option.Long == name) return option;
      if (option.Long.substr(0, name.size()) == name) prefixed.push_back(&option);
    }
    // An empty name, as in "--=x", begins every option, so it is refused even when the table has
    // just one.
    if (prefixed.size() == 1 && !name.empty()) return *prefixed.front();
    if (prefixed.empty() || name.empty()) FailUsage("unrecognized option '" + Show(word) + "'");
    std::string message = "option '" + Show(word) + "' is ambiguous; possibilities:";
    for (const TOptionEntry* option : prefixed) message += " '--" + std::string(option->Long) + "'";
    FailUsage(std::move(message));
  }

  // One long option word, "--name" or "--name=ARG"; advances `i` past a next word it takes.
  void ReadLong(size_t& i) const {
    const std::string& word = Args[i];
    const std::string_view body = std::string_view(word).substr(2);
    const size_t equals = body.find('=');
    const TOptionEntry& option = FindLong(body.substr(0, equals), word);
    const std::string full = "--" + std::string(option.Long);
    std::string_view argument;
    if (equals != std::string_view::npos) {
      if (option.Argument == TArgument::None)
        FailUsage("option '" + full + "' doesn't allow an argument");
      // "--name=" gives an empty argument, which satisfies an option that requires one.
      argument = body.substr(equals + 1);
    } else if (option.Argument == TArgument::Required) {
      if (i + 1 >= Args.size()) FailUsage("option '" + full + "' requires an argument");
      // The next word is taken whatever it looks like, even "--" or another option.
      argument = Args[++i];
    }
    Apply(IndexOf(option), argument);
  }

  const TOptionEntry* FindShort(char letter) const {
    // A Short of 0 marks an option without a letter and must not match a zero character.
    for (const TOptionEntry& option : Options)
      if (option.Short != 0 && option.Short == letter) return &option;
    return nullptr;
  }

  // One word of short options: "-kz", "-j4", or "-j" with its argument the next word.
  void ReadShort(size_t& i) const {
    const std::string& word = Args[i];
    // In "-kzj4", where only j takes an argument, k and z are applied in turn, then j takes the
    // rest, "4", and ends the word.
    for (size_t k = 1; k < word.size(); ++k) {
      const TOptionEntry* option = FindShort(word[k]);
      if (!option) FailUsage("invalid option -- '" + Show(word.substr(k, 1)) + "'");
      if (option->Argument == TArgument::None) {
        Apply(IndexOf(*option), {});
        continue;
      }
      std::string_view argument;
      if (k + 1 < word.size()) {
        argument = std::string_view(word).substr(k + 1);
      } else if (option->Argument == TArgument::Required) {
        if (i + 1 >= Args.size())
          FailUsage("option requires an argument -- '" + std::string(1, option->Short) + "'");
        argument = Args[++i];
      }
      Apply(IndexOf(*option), argument);
      return;
    }
  }
};

}  // namespace

void ParseWords(const std::vector<std::string>& args, std::span<const TOptionEntry> options,
                const TApplyAt& apply, std::vector<std::string>& operands, TShow show) {
  const TParse parse{args, options, apply, show ? show : Shown};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // An empty word and a lone "-" are operands. Operands may stand between options, which are
    // still read after them until "--".
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      operands.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word[1] == '-') {
      parse.ReadLong(i);
    } else {
      parse.ReadShort(i);
    }
  }
}

}  // namespace wthorize::cli
