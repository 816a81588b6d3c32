// Raw files: the WTHOR outputs and the GGF inputs, on POSIX descriptors.
//
// Every call tests its outcome at once and throws RunFailure on failure (io/failure.h); `where`
// names the operation for the report, and reports name a file by the name the run gave it.
// An output file is a byte sink (io/byte_sink.h): Write is one write(2), Append gathers blocks
// up to OutputBlockSize before it writes, WriteAt is one positioned write.
// Both file types own their descriptor: a file that is still open when it is destroyed (a
// failure unwinding the run) is closed without a report, so that the first failure stays the
// one reported; a close whose failure matters is made explicitly.
//
// An output made by CreateReplacement is written under a temporary name of its own beside the
// file it replaces (mode 0600 while it is written) and takes that file's place only when the
// outputs of the run are committed together (io/replacement_set.h): a run that fails, or is
// killed, leaves the old file exactly as it was. Destroying an uncommitted replacement removes
// the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/byte_sink.h"
#include "io/unique_fd.h"

namespace wthorize {

inline constexpr size_t OutputBlockSize = size_t{1} << 20;
// A replacement's bytes are handed to the disk in steps of this size as they are written.
inline constexpr uint64_t WritebackBytes = uint64_t{2} << 20;

class TOutputFile;

// Creates or truncates `name` in the working directory for writing.
TOutputFile CreateOutputFile(std::string_view name, std::string_view where);

// An output on a descriptor the caller opened (an unnamed temporary file), reported as `name`.
TOutputFile AdoptOutputFile(TUniqueFd fd, std::string_view name);

// An output file: its descriptor, the name reports give it and, for an uncommitted replacement
// (CreateReplacement), the temporary file it is written in, removed unless committed.
class TOutputFile final : public TByteSink {
 public:
  TOutputFile() : TByteSink(OutputBlockSize) {}
  TOutputFile(TOutputFile&& other) noexcept;
  TOutputFile& operator=(TOutputFile&& other) noexcept;
  ~TOutputFile() override;

  const std::string& Name() const { return Name_; }  // as reported
  int Descriptor() const { return Fd.Get(); }
  // Of a replacement: its temporary file until it is committed, the path it is renamed to, and
  // where a failure of its commit is reported.
  const std::string& Temporary() const { return Temporary_; }
  const std::string& Target() const { return Target_; }
  const std::string& Where() const { return Where_; }
  // The temporary file has taken the target's place (or is the journal's to finish): it is no
  // longer removed with the output.
  void ForgetTemporary() { Temporary_.clear(); }
  // Closes the descriptor without writing what is pending: close(2)'s result, for the caller to
  // report (a replacement's commit, after its own flush and fsync).
  int CloseDescriptor() { return Fd.Close(); }

 private:
  friend TOutputFile CreateOutputFile(std::string_view, std::string_view);
  friend TOutputFile AdoptOutputFile(TUniqueFd, std::string_view);
  friend TOutputFile CreateReplacement(std::string_view, std::string_view);
  friend void CloseOutputFile(TOutputFile&, std::string_view);

  TUniqueFd Fd;
  std::string Name_;
  std::string Temporary_;
  std::string Target_;
  std::string Where_;
  // The bytes written in order by WriteOut, and of them those handed to the disk for writing.
  uint64_t Written_ = 0;
  uint64_t WrittenBack_ = 0;

  void Abandon() noexcept;  // an uncommitted replacement leaves nothing behind
  // A short write counts as a full disk.
  void WriteOut(const char* data, size_t size, std::string_view where) override;
  void WriteOutAt(uint64_t offset, const char* data, size_t size, std::string_view where) override;
};

// A file open for reading, read no further than the size it had when it was opened (by
// ReadBlock): a file that grows while it is read ends all the same.
class TInputFile {
 public:
  TInputFile() = default;  // no file
  // A descriptor that is no regular file (a socket, in tests): no size, read to its end.
  TInputFile(TUniqueFd fd, std::string name) : Fd(std::move(fd)), Name_(std::move(name)) {}

  int Descriptor() const { return Fd.Get(); }
  const std::string& Name() const { return Name_; }
  // The size it had when it was opened; UINT64_MAX for a descriptor that has none.
  uint64_t OpenedSize() const { return Size; }
  // Back to its start, to be read again up to the size it had when it was opened. Throws
  // RunFailure (`where`) when the file cannot be rewound.
  void Rewind(std::string_view where);

 private:
  friend TInputFile OpenInputFile(std::string_view, std::string_view);
  friend size_t ReadBlock(TInputFile&, char*, size_t, std::string_view);
  friend void CloseInputFile(TInputFile&, std::string_view);

  TUniqueFd Fd;
  std::string Name_;
  uint64_t Size = UINT64_MAX;
  uint64_t Unread = UINT64_MAX;  // of Size, the bytes not read yet
};

// The temporary files of replacements end in this: "GGS_2002.wtb.x3Kq9Z.wthorize-tmp" beside
// "GGS_2002.wtb". Never ".ggf" (or a compressed form of it), so that a file left by a killed
// run is never taken for an input; the next run removes it once its lock shows that no run
// is writing it.
inline constexpr std::string_view TemporarySuffix = ".wthorize-tmp";

// The file that the output `name` replaces: `name`, or where `name` is a symbolic link its final
// target (a dangling link names the file it would create).
std::string ReplacedFileOf(std::string_view name);

// True when `path` exists and is no regular file (a FIFO, /dev/null, a device, a directory):
// an output there is written in place.
bool IsWrittenInPlace(const std::string& path);

// The directory part of `path` ("." for a bare name).
std::string DirectoryOf(const std::string& path);

// An output that replaces the file `name` once committed. Where `name` is a symbolic link, the
// replacement is written beside the link's final target and replaces that target, so the link
// stays. Where `name` exists and is not a regular file (a FIFO, /dev/null, a device, a
// directory), nothing can be renamed over it: it is opened and written in place, as
// CreateOutputFile does. The temporary file is created anew (O_EXCL, never through a link) with
// mode 0600; the replaced file's owner and mode are given to it when it is committed. A failure
// of its commit is reported under `where`.
TOutputFile CreateReplacement(std::string_view name, std::string_view where);

// Writes what is pending, closes and reports a failed close.
void CloseOutputFile(TOutputFile& file, std::string_view where);

// Opens `name` for reading. Only a regular file (after following links) is accepted: the open
// does not block, so a FIFO or a device named like an input fails here instead of hanging.
TInputFile OpenInputFile(std::string_view name, std::string_view where);

// Reads up to `capacity` bytes, within the size the file had when it was opened; 0 means the end.
size_t ReadBlock(TInputFile& file, char* buffer, size_t capacity, std::string_view where);

// Closes and reports a failed close.
void CloseInputFile(TInputFile& file, std::string_view where);

}  // namespace wthorize
