// Text from outside (arguments, file names) shown in a message: a control byte could retitle or
// clear a terminal, and a line feed could forge a line.
#pragma once

#include <string>
#include <string_view>

namespace wthorize {

// `text` with every byte below 0x20 and the byte 0x7F written as a backslash and three octal
// digits ("\033"), as `ls` shows such names; every other byte unchanged.
std::string ShownText(std::string_view text);

}  // namespace wthorize
