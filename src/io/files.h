// Raw files: the two WTHOR outputs and the GGF inputs, on POSIX descriptors.
//
// Every call tests its outcome at once and throws RunFailure on failure (io/failure.h); `where`
// names the operation for the report, and reports name a file by the name the run gave it.
// WriteBlock is one write(2); AppendBlock gathers blocks up to OutputBlockSize before it writes.
// Both file types own their descriptor: a file that is still open when it is destroyed (a
// failure unwinding the run) is closed without a report, so that the first failure stays the
// one reported; a close whose failure matters is made explicitly.
//
// An output made by CreateReplacement is written under a temporary name beside the file it
// replaces and renamed over it only by CommitReplacement, after its bytes reached the disk: a
// run that fails, or is killed, leaves the old file exactly as it was. Destroying an uncommitted
// replacement removes the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wthorize {

inline constexpr size_t OutputBlockSize = size_t{1} << 20;

struct TOutputFile {
  int Fd = -1;
  std::string Name;               // as reported
  std::string* Memory = nullptr;  // when set, blocks are appended here instead (tests, fuzzing)
  std::string Pending;            // blocks gathered by AppendBlock, not written yet
  std::string Temporary;          // the temporary file of an uncommitted replacement
  std::string Target;             // the path the replacement is renamed to

  TOutputFile() = default;
  TOutputFile(TOutputFile&& other) noexcept;
  TOutputFile& operator=(TOutputFile&& other) noexcept;
  ~TOutputFile();
};

struct TInputFile {
  int Fd = -1;
  std::string Name;

  TInputFile() = default;
  TInputFile(TInputFile&& other) noexcept;
  TInputFile& operator=(TInputFile&& other) noexcept;
  ~TInputFile();
};

// Creates or truncates `name` in the working directory for writing.
TOutputFile CreateOutputFile(std::string_view name, std::string_view where);

// The temporary name beside `name` under which its replacement is written. It never ends in
// ".ggf" (or a compressed form of it), so a file left by a killed run is never taken for an
// input, and the next run writes over it.
std::string TemporaryNameOf(std::string_view name);

// An output that replaces the file `name` once committed. Where `name` is a symbolic link, the
// replacement is written beside the link's final target and replaces that target, so the link
// stays. Where `name` exists and is not a regular file (a FIFO, /dev/null, a device, a
// directory), nothing can be renamed over it: it is opened and written in place, as
// CreateOutputFile does.
TOutputFile CreateReplacement(std::string_view name, std::string_view where);

// Writes what is pending, flushes the file to the disk, closes it and renames the replacement
// over its target; a file written in place is closed. Reports any failure under `where`.
void CommitReplacement(TOutputFile& file, std::string_view where);

// Syncs the directory that holds the committed replacement, so that the rename itself survives
// a crash; failures are reported.
void SyncReplacementDirectory(const TOutputFile& file, std::string_view where);

// An output file whose blocks land in *memory; never fails.
TOutputFile MemoryOutputFile(std::string* memory);

// Appends `size` bytes as one write; a short write counts as a full disk.
void WriteBlock(TOutputFile& file, const void* data, size_t size, std::string_view where);

// Gathers `size` bytes and writes the gathered blocks once they reach OutputBlockSize.
void AppendBlock(TOutputFile& file, const void* data, size_t size, std::string_view where);

// Writes what AppendBlock gathered, as one write.
void FlushOutputFile(TOutputFile& file, std::string_view where);

// Overwrites `size` bytes at `offset`, one positioned write; the end of the file stays. Nothing
// may be pending.
void WriteBlockAt(TOutputFile& file, uint64_t offset, const void* data, size_t size,
                  std::string_view where);

// Writes what is pending, closes and reports a failed close.
void CloseOutputFile(TOutputFile& file, std::string_view where);

// Opens `name` for reading. Only a regular file (after following links) is accepted: the open
// does not block, so a FIFO or a device named like an input fails here instead of hanging.
TInputFile OpenInputFile(std::string_view name, std::string_view where);

// Reads up to `capacity` bytes; 0 means the end of the file.
size_t ReadBlock(TInputFile& file, char* buffer, size_t capacity, std::string_view where);

// Closes and reports a failed close.
void CloseInputFile(TInputFile& file, std::string_view where);

// The report's place of a file operation: `where` while `verb` "name".
std::string FileAction(std::string_view where, std::string_view verb, std::string_view name);

}  // namespace wthorize
