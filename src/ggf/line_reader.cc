#include "ggf/line_reader.h"

#include <cstring>
#include <new>

namespace wthorize {

void AppendCarry(TLineReader& reader, std::string_view bytes) {
  if (bytes.empty()) return;
  const size_t needed = reader.CarrySize + bytes.size();
  if (needed > reader.CarryCapacity) {
    // realloc can grow a large block in place (by remapping it), so that a line of hundreds of
    // megabytes needs little more than its own size at the moment of growth.
    size_t capacity = reader.CarryCapacity < 4096 ? 4096 : reader.CarryCapacity;
    while (capacity < needed) capacity += capacity / 2;
    char* grown = static_cast<char*>(std::realloc(reader.Carry, capacity));
    if (!grown) throw std::bad_alloc();
    reader.Carry = grown;
    reader.CarryCapacity = capacity;
  }
  std::memcpy(reader.Carry + reader.CarrySize, bytes.data(), bytes.size());
  reader.CarrySize = needed;
}

}  // namespace wthorize
