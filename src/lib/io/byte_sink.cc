#include "io/byte_sink.h"

#include <utility>

namespace wthorize {

void TByteSink::Flush(std::string_view where) {
  if (Pending_.empty()) return;
  // Given up first: after a failed write nothing of it is tried again by a later flush. The
  // buffer itself comes back, so that its room is not allocated again.
  std::string pending;
  pending.swap(Pending_);
  WriteOut(pending.data(), pending.size(), where);
  pending.clear();
  Pending_.swap(pending);
}

}  // namespace wthorize
