// Where an output's bytes go: a file (io/files.h TOutputFile) or memory (io/memory_sink.h), so
// that the WTHOR writers write the same way whichever of them the run, a test or a fuzz target
// gives them.
//
// Append gathers bytes in the sink's own buffer and hands them on in blocks of at least the
// block size, so that the virtual call is made once a block, not once a record. Write hands its
// bytes on as one block (the header that a FIFO must take in one write); WriteAt overwrites bytes
// at an offset, the end staying where it is. Both hand on what was gathered before them first.
// A failure is thrown by the sink (RunFailure, io/failure.h) under the `where` given; the
// gathered bytes are given up before the block is handed on, so that after a failed write no
// later flush tries them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wthorize {

class TByteSink {
 public:
  virtual ~TByteSink() = default;

  void Append(const void* data, size_t size, std::string_view where) {
    if (Pending_.capacity() < BlockSize_) Pending_.reserve(BlockSize_);
    Pending_.append(static_cast<const char*>(data), size);
    if (Pending_.size() >= BlockSize_) Flush(where);
  }

  void Write(const void* data, size_t size, std::string_view where) {
    Flush(where);
    WriteOut(static_cast<const char*>(data), size, where);
  }

  void WriteAt(uint64_t offset, const void* data, size_t size, std::string_view where) {
    Flush(where);
    WriteOutAt(offset, static_cast<const char*>(data), size, where);
  }

  // Hands on what Append gathered, as one block.
  void Flush(std::string_view where);

 protected:
  explicit TByteSink(size_t blockSize) : BlockSize_(blockSize) {}
  TByteSink(TByteSink&&) noexcept = default;
  TByteSink& operator=(TByteSink&&) noexcept = default;

 private:
  // One block at the end.
  virtual void WriteOut(const char* data, size_t size, std::string_view where) = 0;
  // Bytes within (or just past) what was written, at `offset`.
  virtual void WriteOutAt(uint64_t offset, const char* data, size_t size,
                          std::string_view where) = 0;

  size_t BlockSize_;
  std::string Pending_;  // gathered by Append, not handed on yet
};

}  // namespace wthorize
