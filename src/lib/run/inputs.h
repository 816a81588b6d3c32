// The inputs of a run: the "*.ggf" entries of the working directory, or the files named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/conversion.h"

namespace wthorize {

// A name that ends in ".ggf", ASCII letter case ignored.
bool MatchesGgf(std::string_view name);

// By the ending of the name, ASCII letter case ignored: ".ggf.gz", ".ggf.bz2", ".ggf.xz";
// anything else is None. Does not allocate.
TCompression CompressionOfName(std::string_view name);

// Whether the name is that of a compressed GGF archive.
bool IsCompressedGgfName(std::string_view name);

// The compression whose signature the first bytes of a file show: gzip (1F 8B), bzip2 ("BZh"
// and a block size digit 1-9) or xz (FD "7zXZ" 00); None for anything else.
TCompression CompressionOfBytes(std::string_view first);

// The compression that the first bytes of the regular file `name` show; None for a file that
// cannot be opened or read (its failure is met when the run reads it) or is no regular file.
// The open does not block on a FIFO.
TCompression SniffCompression(const std::string& name);

// An input named `name`: decoded as it is read when its first bytes are a compressed stream's,
// or, with `decompress`, when it is named like "x.ggf.gz".
TInput InputNamed(std::string_view name, bool decompress);

// The names of the working directory's entries that match "*.ggf", every kind of entry and
// hidden ones included, in the order the directory listing yields them, or with `sorted` in
// bytewise order of their names. A directory that cannot be opened or read for the listing is a
// failure (RunFailure), reported under the name `shownAs`; one that holds no such entry gives
// an empty list. With `decompress`, the compressed archives "*.ggf.gz", "*.ggf.bz2" and
// "*.ggf.xz" are taken too, in the same order, and every entry is decoded by its first bytes or
// its name (InputNamed); without, `compressedLeftOut` (when given) gets the number of those
// archives that the listing left out.
std::vector<TInput> ListGgfInputs(std::string_view shownAs = ".", bool decompress = false,
                                  bool sorted = false, size_t* compressedLeftOut = nullptr);

// The named inputs without the repeats of one file (the same device and inode, whatever its
// names): the first naming stays, each later one is named in `repeats` as {later, first}.
// Inputs that cannot be looked at stay, to fail when they are read.
std::vector<TInput> WithoutRepeatedFiles(std::vector<TInput> inputs,
                                         std::vector<std::pair<std::string, std::string>>& repeats);

// Pairs of inputs that are a plain file and its compressed archive ("x.ggf" and "x.ggf.bz2"),
// which may well hold the same games: {archive, plain}.
std::vector<std::pair<std::string, std::string>> ArchivesBesidePlainFiles(
    const std::vector<TInput>& inputs);

}  // namespace wthorize
