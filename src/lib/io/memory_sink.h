// An output in memory (tests, fuzzing, benchmarks): the bytes a file output would hold, written
// through the same buffer; it never fails.
#pragma once

#include <cstddef>
#include <string>

#include "io/byte_sink.h"

namespace wthorize {

class TMemorySink final : public TByteSink {
 public:
  // Small beside a file's blocks: a fuzz run makes several sinks for every input.
  static constexpr size_t BlockSize = size_t{64} << 10;

  TMemorySink() : TByteSink(BlockSize) {}

  // Every byte written so far, the gathered ones included.
  const std::string& Bytes();

  // Empty again, as made.
  void Clear();

 private:
  void WriteOut(const char* data, size_t size, std::string_view where) override;
  void WriteOutAt(uint64_t offset, const char* data, size_t size, std::string_view where) override;

  std::string Bytes_;
};

}  // namespace wthorize
