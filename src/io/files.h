// Raw files: the two WTHOR outputs and the GGF inputs, on POSIX descriptors.
//
// Every call tests its outcome at once and throws RunFailure on failure (io/failure.h); `where`
// names the operation for the report. Output is unbuffered: one WriteBlock is one write(2), so
// whatever way the run ends, the file holds every block written before. Both file types own
// their descriptor: a file that is still open when it is destroyed (a failure unwinding the
// run) is closed without a report, so that the first failure stays the one reported; a close
// whose failure matters is made explicitly with Close...File.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wthorize {

struct TOutputFile {
  int Fd = -1;
  std::string Name;
  std::string* Memory = nullptr;  // when set, blocks are appended here instead (tests, fuzzing)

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

// An output file whose blocks land in *memory; never fails.
TOutputFile MemoryOutputFile(std::string* memory);

// Appends `size` bytes as one write; a short write counts as a full disk.
void WriteBlock(TOutputFile& file, const void* data, size_t size, std::string_view where);

// Overwrites `size` bytes at `offset`, one positioned write; the end of the file stays.
void WriteBlockAt(TOutputFile& file, uint64_t offset, const void* data, size_t size,
                  std::string_view where);

// Closes and reports a failed close.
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
