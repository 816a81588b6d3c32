// Letter case of ASCII text: the only case rule of the program.
//
// GGF names, tags and file names are bytes in no known character set, so only A-Z and a-z are
// folded and every other byte compares as it is, whatever the locale. Does not allocate.
#pragma once

#include <cstddef>
#include <string_view>

namespace wthorize {

constexpr char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; }

constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// The same bytes apart from the case of ASCII letters.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  return true;
}

// `text` ends with `suffix`, ASCII letter case ignored.
constexpr bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

static_assert(EqualIgnoringAsciiCase("Alice", "aLICE") && !EqualIgnoringAsciiCase("\xE9", "\xC9"));
static_assert(EndsWithIgnoringAsciiCase("GAMES.GGF", ".ggf") &&
              !EndsWithIgnoringAsciiCase("gf", ".ggf"));

}  // namespace wthorize
