/*
 * Puts each kind of input behind one byte source and reads them all through the same calls. Reads
 * take whole blocks or fill the caller's buffer, and share Pending, the unread rest of a block, so
 * the two can be mixed without losing or repeating bytes.
 */
#include "io/input_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "io/byte_sources.h"
#include "io/failure.h"

namespace wthorize {

// Defined here because destroying the unique_ptr needs the complete TByteSource, which the header
// only declares.
TInputStream::TInputStream() = default;
TInputStream::TInputStream(std::unique_ptr<TByteSource> source) : Source(std::move(source)) {}
TInputStream::TInputStream(TInputStream&&) noexcept = default;
TInputStream& TInputStream::operator=(TInputStream&&) noexcept = default;
TInputStream::~TInputStream() = default;

TInputStream OpenInputStream(std::string_view name, std::string_view where,
                             TCompression compression, unsigned decodeThreads) {
  TInputFile file = OpenInputFile(name, where);
  // Tested first, so a plain file gets no decoding threads whatever decodeThreads says.
  if (compression == TCompression::None) return TInputStream(FileSource(std::move(file)));
  if (decodeThreads > 1)
    return TInputStream(DecodedAheadSource(std::move(file), compression, decodeThreads));
  return TInputStream(
      DecodingSource(std::move(file), compression, FileAction(where, "reading", name)));
}

TInputStream FileInputStream(TInputFile file) { return TInputStream(FileSource(std::move(file))); }

TInputStream MemoryInputStream(std::string_view bytes, std::vector<size_t> cuts) {
  return TInputStream(MemorySource(bytes, std::move(cuts)));
}

void StartDecodingInput(TInputStream& stream, std::string_view where) {
  if (stream.Source) stream.Source->Start(stream.Settings, where);
}

std::string_view ReadNextBlock(TInputStream& stream, std::string_view where) {
  // The rest goes out before the source is asked again, since its next call ends the view's
  // validity.
  if (!stream.Pending.empty()) return std::exchange(stream.Pending, {});
  if (!stream.Source) return {};
  return stream.Source->NextBlock(stream.Settings, where);
}

size_t ReadNextBytes(TInputStream& stream, char* buffer, size_t size, std::string_view where) {
  if (stream.Pending.empty()) {
    if (!stream.Source) return 0;
    const size_t straight = stream.Source->ReadStraight(stream.Settings, buffer, size, where);
    // SIZE_MAX means no straight read was done; any other count, 0 at the end included, is the
    // answer.
    if (straight != SIZE_MAX) return straight;
    stream.Pending = stream.Source->NextBlock(stream.Settings, where);
    if (stream.Pending.empty()) return 0;  // the end (its view may have no bytes at all)
  }
  // A 10-byte block read with size 4 gives 4, 4 and 2 bytes before another is fetched.
  const size_t n = std::min(size, stream.Pending.size());
  std::memcpy(buffer, stream.Pending.data(), n);
  stream.Pending.remove_prefix(n);
  return n;
}

void CloseInputStream(TInputStream& stream, std::string_view where) {
  if (stream.Source) stream.Source->Close(where);
}

}  // namespace wthorize
