/*
 * Lays out the text of --help and --version as strings and writes nothing itself. For each option
 * OptionLines puts the left column first, then cuts the help at its '\n's and hands the pieces one
 * by one to AppendWrapped. That function ends each line it writes with '\n', so OptionLines adds
 * only the blanks in front of a piece.
 */
#include "cli/help_text.h"

namespace wthorize::cli {

namespace {

// Appends `text` wrapped to lines of at most `width` columns, the first from column `column`
// on, the others indented to `indent`. A word longer than a line stays whole.
void AppendWrapped(std::string& out, std::string_view text, size_t column, size_t indent,
                   size_t width) {
  bool first = true;
  while (!text.empty()) {
    // A column at or beyond width gives room 0, since the unsigned subtraction would otherwise
    // wrap to a huge number.
    const size_t room = width > column ? width - column : 0;
    size_t cut = text.size();
    if (cut > room) {
      // The search includes index room itself: with room 10, a blank at index 10 gives a line of
      // exactly 10 characters.
      cut = text.rfind(' ', room);
      // With no blank in reach the first word is longer than the room, so the cut moves to the
      // blank after it or to the end of the text.
      if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
      if (cut == std::string_view::npos) cut = text.size();
    }
    if (!first) out += std::string(indent, ' ');
    out += text.substr(0, cut);
    out += '\n';
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    column = indent;
    first = false;
  }
}

// The six blanks are as wide as "  -j, ", which keeps the long names aligned.
std::string LeftColumn(const TOptionEntry& option) {
  std::string left = option.Short ? std::string("  -") + option.Short + ", " : "      ";
  left += "--" + std::string(option.Long);
  if (option.Argument == TArgument::Required) left += "=" + std::string(option.ArgumentName);
  if (option.Argument == TArgument::Optional) left += "[=" + std::string(option.ArgumentName) + "]";
  return left;
}

}  // namespace

std::string OptionLines(std::span<const TOptionEntry> options, size_t column, size_t width) {
  std::string text;
  for (const TOptionEntry& option : options) {
    const std::string left = LeftColumn(option);
    text += left;
    // With column 20, a left part of 18 characters is padded by two blanks and one of 19 stands
    // alone. The test also keeps column - left.size() from wrapping.
    if (left.size() + 2 > column) {
      text += '\n';
      text += std::string(column, ' ');
    } else {
      text += std::string(column - left.size(), ' ');
    }
    std::string_view help = option.Help;
    for (bool first = true;; first = false) {
      const size_t end = help.find('\n');
      if (!first) text += std::string(column, ' ');
      AppendWrapped(text, help.substr(0, end), column, column, width);
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  return text;
}

std::string VersionText(std::string_view program, std::string_view version) {
  return std::string(program) + " (wthorize) " + std::string(version) +
         "\n"
         "Copyright (C) 2026 the wthorize developers.\n"
         "License MIT: see the LICENSE file that comes with this program.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace wthorize::cli
