#include "ggf/line_batch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wthorize {

namespace {

constexpr size_t None = std::string_view::npos;

// The offset of the last LF in [from, to) of the batch, or npos.
size_t LastLineEnd(const TLineBatch& batch, size_t from, size_t to) {
  if (from >= to) return None;
  const void* found = memrchr(batch.Bytes.data() + from, '\n', to - from);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - batch.Bytes.data()) : None;
}

// The offset of the first LF in [from, to) of the batch, or npos.
size_t FirstLineEnd(const TLineBatch& batch, size_t from, size_t to) {
  if (from >= to) return None;
  const void* found = std::memchr(batch.Bytes.data() + from, '\n', to - from);
  return found ? static_cast<size_t>(static_cast<const char*>(found) - batch.Bytes.data()) : None;
}

// The batch keeps its first `kept` bytes; those from `restFrom` on start the next one.
void CutBatch(TLineBatcher& batcher, TLineBatch& batch, size_t kept, size_t restFrom) {
  batcher.Carry.assign(batch.Text().substr(restFrom));
  batch.Bytes.resize(kept);
}

}  // namespace

void TrimLineBatch(TLineBatch& batch, size_t batchBytes) {
  if (batch.Bytes.capacity() > 2 * batchBytes) batch.Bytes.release();
}

void ReadLineBatch(TLineBatcher& batcher, TLineBatch& batch) noexcept {
  batch.Bytes.clear();
  batch.Last = false;
  batch.Failure = nullptr;
  batch.Piece = batcher.InLongLine;
  batch.FirstPiece = false;
  batch.EndsLine = false;
  const size_t batchBytes = batcher.BatchBytes;
  const size_t pieceBytes = std::max(batchBytes, MinPieceBytes);
  size_t lastLineEnd = None;  // the last LF within the first batchBytes bytes
  size_t examined = 0;        // the bytes looked at for line ends
  try {
    batch.Bytes.reserve(batch.Piece ? pieceBytes : batchBytes);
    batch.Bytes.append(batcher.Carry);
    batcher.Carry.clear();
    for (;;) {
      const size_t size = batch.Bytes.size();
      if (batch.Piece) {
        // The next piece of a long line: up to its LF (which no piece keeps), or full.
        const size_t upTo = std::min(size, pieceBytes);
        if (const size_t lf = FirstLineEnd(batch, examined, upTo); lf != None) {
          CutBatch(batcher, batch, lf, lf + 1);
          batch.EndsLine = true;
          batcher.InLongLine = false;
          return;
        }
        examined = upTo;
        if (size >= pieceBytes) return CutBatch(batcher, batch, pieceBytes, pieceBytes);
      } else {
        const size_t lineEnds = std::min(size, batchBytes);
        if (const size_t lf = LastLineEnd(batch, examined, lineEnds); lf != None) lastLineEnd = lf;
        examined = std::max(examined, lineEnds);
        if (size >= batchBytes) {
          // Full: the bytes after the last line end start the next batch.
          if (lastLineEnd != None)
            return CutBatch(batcher, batch, lastLineEnd + 1, lastLineEnd + 1);
          // No line end: the line is longer than a batch, whole when it ends within a piece's
          // size, else cut into pieces of that size.
          const size_t upTo = std::min(size, pieceBytes);
          if (const size_t lf = FirstLineEnd(batch, examined, upTo); lf != None)
            return CutBatch(batcher, batch, lf + 1, lf + 1);
          examined = upTo;
          if (size >= pieceBytes) {
            CutBatch(batcher, batch, pieceBytes, pieceBytes);
            batch.Piece = batch.FirstPiece = batcher.InLongLine = true;
            return;
          }
        }
      }
      if (batcher.Ended) break;
      const size_t room = (batch.Piece || size >= batchBytes ? pieceBytes : batchBytes) - size;
      batch.Bytes.reserve(size + room);
      const size_t read = ReadNextBytes(batcher.Input, batch.Bytes.data() + size, room, ScanWhere);
      if (read == 0) {
        batcher.Ended = true;
        break;
      }
      batch.Bytes.resize(size + read);
    }
    // The input ends: a long line with it.
    if (batch.Piece) batch.EndsLine = true;
  } catch (...) {
    batch.Failure = std::current_exception();
    // A piece keeps what was read of its line, which the failure leaves without an end.
    if (!batch.Piece) batch.Bytes.resize(lastLineEnd == None ? 0 : lastLineEnd + 1);
    batch.EndsLine = false;
    batcher.Ended = true;
    batcher.Carry.clear();
  }
  batch.Last = true;
}

}  // namespace wthorize
