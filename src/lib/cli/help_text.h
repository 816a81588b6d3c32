// The texts of --help and --version in the programs' common form: option lines in one column,
// wrapped to 79 columns, and the same version notice.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace wthorize::cli {

// The option lines of --help, one option after another: "  -j, --jobs=N" (or
// "      --stats[=FORMAT]") padded to `column`, or alone on its line when it would leave fewer
// than two blanks; then its help wrapped at blanks to lines of at most `width` columns (a
// '\n' in it breaks the line there), every further line indented to `column`.
std::string OptionLines(std::span<const TOptionEntry> options, size_t column, size_t width = 79);

template <class TRecord, size_t N>
std::string OptionLines(const TOption<TRecord> (&options)[N], size_t column, size_t width = 79) {
  const std::array<TOptionEntry, N> entries = EntriesOf(options);
  return OptionLines(entries, column, width);
}

// The text of --version: "PROGRAM (wthorize) VERSION", the copyright, the licence and the
// warranty lines.
std::string VersionText(std::string_view program, std::string_view version);

}  // namespace wthorize::cli
