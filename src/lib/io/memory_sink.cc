/*
 * Gathers output in a string, flushing the base's buffer before the string is shown or emptied.
 */
#include "io/memory_sink.h"

#include <cstring>

namespace wthorize {

const std::string& TMemorySink::Bytes() {
  Flush("TMemorySink");
  return Bytes_;
}

void TMemorySink::Clear() {
  Flush("TMemorySink");
  Bytes_.clear();
}

void TMemorySink::WriteOut(const char* data, size_t size, std::string_view) {
  Bytes_.append(data, size);
}

void TMemorySink::WriteOutAt(uint64_t offset, const char* data, size_t size, std::string_view) {
  // Writing at 10 into 4 bytes leaves zeros at 4 to 9.
  if (Bytes_.size() < offset + size) Bytes_.resize(offset + size);
  std::memcpy(Bytes_.data() + offset, data, size);
}

}  // namespace wthorize
