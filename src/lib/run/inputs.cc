/*
 * Turns directory entries or given names into the run's inputs and compares those inputs with one
 * another. A file's first bytes decide its compression; the ending of its name counts only when
 * they show none and decompression was asked for. The listing gathers the names first, sorts them
 * if wanted, and only then opens files to look at their bytes. The checks for repeats and for
 * archives beside plain files work on a finished list, the first by device and inode, the second
 * by name alone.
 */
#include "run/inputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "io/ascii.h"
#include "io/decompress.h"
#include "io/failure.h"
#include "io/files.h"

namespace wthorize {

namespace {

constexpr std::string_view Where = "ListGgfFiles";

// The name without a compressed archive's ending: "x.ggf" for "x.ggf.bz2".
std::string_view PlainNameOf(std::string_view name) { return name.substr(0, name.rfind('.')); }

}  // namespace

TCompression CompressionOfName(std::string_view name) {
  if (EndsWithIgnoringAsciiCase(name, ".ggf.gz")) return TCompression::Gzip;
  if (EndsWithIgnoringAsciiCase(name, ".ggf.bz2")) return TCompression::Bzip2;
  if (EndsWithIgnoringAsciiCase(name, ".ggf.xz")) return TCompression::Xz;
  return TCompression::None;
}

bool IsCompressedGgfName(std::string_view name) {
  return CompressionOfName(name) != TCompression::None;
}

bool MatchesGgf(std::string_view name) { return EndsWithIgnoringAsciiCase(name, ".ggf"); }

TCompression CompressionOfBytes(std::string_view first) {
  static constexpr char Xz[] = {'\xFD', '7', 'z', 'X', 'Z', '\0'};
  const char* at = first.data();
  if (first.size() >= 2 && at[0] == '\x1F' && at[1] == '\x8B') return TCompression::Gzip;
  if (first.size() >= 4 && std::memcmp(at, "BZh", 3) == 0 && at[3] >= '1' && at[3] <= '9')
    return TCompression::Bzip2;
  if (first.size() >= sizeof Xz && std::memcmp(at, Xz, sizeof Xz) == 0) return TCompression::Xz;
  return TCompression::None;
}

TCompression SniffCompression(const std::string& name) {
  // O_NOCTTY keeps a terminal named as an input from becoming the controlling terminal of the
  // process.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return TCompression::None;
  char first[6];
  // Stays -1 when the file is not a regular one, so that nothing is read from it and the answer is
  // None, as for an empty file.
  ssize_t got = -1;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    do got = read(fd, first, sizeof first);
    while (got < 0 && errno == EINTR);
  }
  close(fd);
  return got > 0 ? CompressionOfBytes(std::string_view(first, static_cast<size_t>(got)))
                 : TCompression::None;
}

TInput InputNamed(std::string_view name, bool decompress) {
  TInput input;
  input.Name = std::string(name);
  input.Compression = SniffCompression(input.Name);
  // Covers a file whose bytes show nothing: an "x.ggf.gz" that cannot be opened still becomes a
  // Gzip input here.
  if (input.Compression == TCompression::None && decompress)
    input.Compression = CompressionOfName(name);
  return input;
}

std::vector<TInput> ListGgfInputs(std::string_view shownAs, bool decompress, bool sorted,
                                  size_t* compressedLeftOut) {
  std::vector<std::string> names;
  size_t leftOut = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir("."), closedir);
  if (!directory) FailFileCall(Where, "listing", shownAs);
  for (;;) {
    // Cleared before each call, since readdir leaves errno alone at the end of the listing and a
    // value left by earlier work would pass for an error.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (!entry) break;
    if (MatchesGgf(entry->d_name) || (decompress && IsCompressedGgfName(entry->d_name)))
      names.emplace_back(entry->d_name);
    else if (IsCompressedGgfName(entry->d_name))
      ++leftOut;
  }
  // readdir ends the listing with a null both at its end and on an error; only errno tells.
  if (errno != 0) FailFileCall(Where, "listing", shownAs);
  if (compressedLeftOut) *compressedLeftOut = leftOut;
  if (sorted) std::sort(names.begin(), names.end());  // std::string orders as unsigned bytes
  std::vector<TInput> inputs;
  inputs.reserve(names.size());
  for (const std::string& name : names) {
    if (decompress) {
      inputs.push_back(InputNamed(name, true));
    } else {
      // No file is opened on this path: the compression keeps the default of TInput.
      inputs.emplace_back();
      inputs.back().Name = name;
    }
  }
  return inputs;
}

std::vector<TInput> WithoutRepeatedFiles(
    std::vector<TInput> inputs, std::vector<std::pair<std::string, std::string>>& repeats) {
  std::map<std::pair<dev_t, ino_t>, std::string> seen;
  std::vector<TInput> kept;
  for (TInput& input : inputs) {
    struct stat info;
    // stat follows links, so a symbolic link and its target count as one file. Inputs held in
    // memory have no file to compare and are kept.
    if (!input.Memory && stat(input.Name.c_str(), &info) == 0) {
      // emplace leaves an entry that is already there untouched, so `at->second` is the first name
      // given, however many repeats follow.
      const auto [at, added] = seen.emplace(std::make_pair(info.st_dev, info.st_ino), input.Name);
      if (!added) {
        repeats.emplace_back(input.Name, at->second);
        continue;
      }
    }
    kept.push_back(std::move(input));
  }
  return kept;
}

std::vector<std::pair<std::string, std::string>> ArchivesBesidePlainFiles(
    const std::vector<TInput>& inputs) {
  // The views point into the names of `inputs`, which must stay unchanged while the set is in use.
  std::set<std::string_view> plain;
  for (const TInput& input : inputs)
    if (MatchesGgf(input.Name)) plain.insert(input.Name);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const TInput& input : inputs) {
    if (!IsCompressedGgfName(input.Name)) continue;
    // Only the last ending is cut and the rest compared exactly: "a/x.ggf.gz" pairs with
    // "a/x.ggf", but not with "x.ggf" or "a/X.ggf".
    const std::string_view stem = PlainNameOf(input.Name);
    if (plain.count(stem)) pairs.emplace_back(input.Name, std::string(stem));
  }
  return pairs;
}

}  // namespace wthorize
