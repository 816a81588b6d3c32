// The values of options: numbers in a range, and the message for a value an option cannot take.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"

namespace wthorize::cli {

// `text` as a decimal number from `lowest` to `highest`: digits alone (no sign, no blank,
// leading zeros allowed); nullopt for anything else, however many digits it has.
std::optional<unsigned long> ParseNumber(std::string_view text, unsigned long lowest,
                                         unsigned long highest);

// "option '--NAME' needs WANTED, not 'ARGUMENT'", the argument shown by `show` (null: Shown).
std::string NeedsMessage(std::string_view name, std::string_view wanted,
                         std::string_view argument, TShow show = nullptr);

}  // namespace wthorize::cli
