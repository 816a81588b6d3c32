#include "ggf/line_batch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wthorize {

namespace {

// The offset of the last LF in the `size` bytes at `from`, or npos.
size_t LastLineEnd(const TLineBatch& batch, size_t from, size_t size) {
  const void* found = memrchr(batch.Bytes.data() + from, '\n', size);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - batch.Bytes.data())
               : std::string_view::npos;
}

}  // namespace

void TrimLineBatch(TLineBatch& batch, size_t batchBytes) {
  if (batch.Bytes.capacity() > 2 * batchBytes) batch.Bytes.release();
}

void ReadLineBatch(TLineBatcher& batcher, TLineBatch& batch) noexcept {
  constexpr size_t None = std::string_view::npos;
  batch.Bytes.clear();
  batch.Last = false;
  batch.Failure = nullptr;
  batch.Piece = batcher.InLongLine;
  batch.FirstPiece = false;
  batch.EndsLine = false;
  size_t lastLineEnd = None;  // the carry holds no LF
  try {
    batch.Bytes.reserve(batcher.BatchBytes);
    batch.Bytes.append(batcher.Carry);
    batcher.Carry.clear();
    for (;;) {
      if (batcher.Block.empty()) {
        if (batcher.Ended) break;
        std::string_view block = ReadNextBlock(batcher.Input, ScanWhere);
        if (const size_t end = block.find('\x1a'); end != None) {
          block = block.substr(0, end);
          batcher.Ended = true;
        }
        if (block.empty()) batcher.Ended = true;
        batcher.Block = block;
        continue;
      }
      const size_t from = batch.Bytes.size();
      const size_t pieceBytes = std::max(batcher.BatchBytes, MinPieceBytes);
      if (batch.Piece || from >= batcher.BatchBytes) {
        // A line longer than a batch, up to its LF: whole when it ends within a piece's size,
        // else cut into pieces of that size.
        const size_t take = std::min(batcher.Block.size(), pieceBytes - from);
        const size_t lineFeed = batcher.Block.substr(0, take).find('\n');
        const size_t kept = lineFeed == None ? take : batch.Piece ? lineFeed : lineFeed + 1;
        batch.Bytes.append(batcher.Block.substr(0, kept));
        batcher.Block.remove_prefix(lineFeed == None ? take : lineFeed + 1);
        if (lineFeed != None) {
          batch.EndsLine = batch.Piece;
          batcher.InLongLine = false;
          return;
        }
        if (batch.Bytes.size() == pieceBytes) {
          batch.FirstPiece = !batch.Piece;
          batch.Piece = batcher.InLongLine = true;
          return;
        }
        continue;
      }
      const size_t take = std::min(batcher.Block.size(), batcher.BatchBytes - from);
      batch.Bytes.append(batcher.Block.substr(0, take));
      batcher.Block.remove_prefix(take);
      if (const size_t end = LastLineEnd(batch, from, take); end != None) lastLineEnd = end;
      if (batch.Bytes.size() < batcher.BatchBytes) continue;
      if (lastLineEnd == None) {
        // Full with no line end: the line is longer than a batch.
        if (batch.Bytes.size() < pieceBytes) continue;
        batch.Piece = batch.FirstPiece = batcher.InLongLine = true;
        return;
      }
      // Full: the bytes after the last line end start the next batch.
      batcher.Carry.assign(batch.Text().substr(lastLineEnd + 1));
      batch.Bytes.resize(lastLineEnd + 1);
      return;
    }
    // The input ends: a long line with it.
    if (batch.Piece) batch.EndsLine = true;
  } catch (...) {
    batch.Failure = std::current_exception();
    // A piece keeps what was read of its line, which the failure leaves without an end.
    if (!batch.Piece) batch.Bytes.resize(lastLineEnd == None ? 0 : lastLineEnd + 1);
    batch.EndsLine = false;
    batcher.Ended = true;
    batcher.Block = {};
    batcher.Carry.clear();
  }
  batch.Last = true;
}

}  // namespace wthorize
