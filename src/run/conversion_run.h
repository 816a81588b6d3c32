// The conversion run: every "*.ggf" file of the working directory into "GGS_2002.wtb" and
// "GGS.JOU", with the progress report on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ggf/conversion.h"

// The names of the working directory's entries that match "*.ggf" ignoring letter case, every
// kind of entry and hidden ones included, in the order the directory listing yields them. A
// directory that cannot be listed gives no names.
std::vector<std::string> ListGgfFiles();

// The whole run in the working directory. Throws RunFailure at the first failure; the database
// then holds what was written up to it, and "GGS.JOU" is untouched unless it was being written.
// `playerLimit` is the number of names the player file can hold (lowered by tests).
void ConvertWorkingDirectory(int32_t playerLimit);

// The program: runs the conversion, flushes the report; after a failure prints the two-line
// failure report. Returns the exit status, 0 or 1.
int RunWthorize();
