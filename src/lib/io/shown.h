// Text from the outside (file names, move texts) shown where a person reads it: a control byte
// could retitle or clear a terminal, and a line feed in a name could forge a report line.
#pragma once

#include <string>
#include <string_view>

namespace wthorize {

// `text` with every byte below 0x20 and the byte 0x7F written as a backslash and three octal
// digits, as `ls` shows such names ("\033", "\012"); all other bytes unchanged.
std::string Shown(std::string_view text);

}  // namespace wthorize
