/*
 * Grows the buffer by realloc, setting the members only once it succeeds, so a throw leaves the
 * old bytes held.
 */
#include "io/growable_bytes.h"

#include <algorithm>
#include <new>

namespace wthorize {

void TGrowableBytes::reserve(size_t capacity) {
  if (capacity <= Capacity_) return;
  capacity = std::max({capacity, size_t{256}, Capacity_ + Capacity_ / 2});
  char* grown = static_cast<char*>(std::realloc(Data_, capacity));
  if (!grown) throw std::bad_alloc();
  Data_ = grown;
  Capacity_ = capacity;
}

}  // namespace wthorize
