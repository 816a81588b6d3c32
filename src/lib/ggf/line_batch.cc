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

// A fresh batch: a piece when the last one left a long line unfinished.
void StartBatch(const TLineBatcher& batcher, TLineBatch& batch) {
  batch.Bytes.clear();
  batch.Last = false;
  batch.Failure = nullptr;
  batch.Piece = batcher.InLongLine;
  batch.FirstPiece = false;
  batch.EndsLine = false;
}

// How far a batch's bytes have been looked at for line ends.
struct TLineScan {
  size_t LastLineEnd = None;  // the last LF within the first batchBytes bytes
  size_t Examined = 0;        // the bytes looked at for line ends
};

// The next piece of a long line: up to its LF (which no piece keeps), or full. True once cut.
bool CutPiece(TLineBatcher& batcher, TLineBatch& batch, size_t pieceBytes, TLineScan& scan) {
  const size_t size = batch.Bytes.size();
  const size_t upTo = std::min(size, pieceBytes);
  if (const size_t lf = FirstLineEnd(batch, scan.Examined, upTo); lf != None) {
    CutBatch(batcher, batch, lf, lf + 1);
    batch.EndsLine = true;
    batcher.InLongLine = false;
    return true;
  }
  scan.Examined = upTo;
  if (size < pieceBytes) return false;
  CutBatch(batcher, batch, pieceBytes, pieceBytes);
  return true;
}

// Whole lines up to batchBytes, or the start of a line longer than that. True once cut.
bool CutLines(TLineBatcher& batcher, TLineBatch& batch, size_t batchBytes, size_t pieceBytes,
              TLineScan& scan) {
  const size_t size = batch.Bytes.size();
  const size_t lineEnds = std::min(size, batchBytes);
  if (const size_t lf = LastLineEnd(batch, scan.Examined, lineEnds); lf != None)
    scan.LastLineEnd = lf;
  scan.Examined = std::max(scan.Examined, lineEnds);
  if (size < batchBytes) return false;
  // Full: the bytes after the last line end start the next batch.
  if (scan.LastLineEnd != None) {
    CutBatch(batcher, batch, scan.LastLineEnd + 1, scan.LastLineEnd + 1);
    return true;
  }
  // No line end: the line is longer than a batch, whole when it ends within a piece's size,
  // else cut into pieces of that size.
  const size_t upTo = std::min(size, pieceBytes);
  if (const size_t lf = FirstLineEnd(batch, scan.Examined, upTo); lf != None) {
    CutBatch(batcher, batch, lf + 1, lf + 1);
    return true;
  }
  scan.Examined = upTo;
  if (size < pieceBytes) return false;
  CutBatch(batcher, batch, pieceBytes, pieceBytes);
  batch.Piece = batch.FirstPiece = batcher.InLongLine = true;
  return true;
}

// Appends the next input bytes to the batch; false once the input has ended.
bool ReadMore(TLineBatcher& batcher, TLineBatch& batch, size_t batchBytes, size_t pieceBytes) {
  if (batcher.Ended) return false;
  const size_t size = batch.Bytes.size();
  const size_t room = (batch.Piece || size >= batchBytes ? pieceBytes : batchBytes) - size;
  batch.Bytes.reserve(size + room);
  const size_t read = ReadNextBytes(batcher.Input, batch.Bytes.data() + size, room, ScanWhere);
  if (read == 0) {
    batcher.Ended = true;
    return false;
  }
  batch.Bytes.resize(size + read);
  return true;
}

// A failed read ends the input; the batch keeps only what was right before it.
void FailBatch(TLineBatcher& batcher, TLineBatch& batch, const TLineScan& scan) {
  batch.Failure = std::current_exception();
  // A piece keeps what was read of its line, which the failure leaves without an end.
  if (!batch.Piece) batch.Bytes.resize(scan.LastLineEnd == None ? 0 : scan.LastLineEnd + 1);
  batch.EndsLine = false;
  batcher.Ended = true;
  batcher.Carry.clear();
}

}  // namespace

void TrimLineBatch(TLineBatch& batch, size_t batchBytes) {
  if (batch.Bytes.capacity() > 2 * batchBytes) batch.Bytes.release();
}

void ReadLineBatch(TLineBatcher& batcher, TLineBatch& batch) noexcept {
  StartBatch(batcher, batch);
  const size_t batchBytes = batcher.BatchBytes;
  const size_t pieceBytes = std::max(batchBytes, MinPieceBytes);
  TLineScan scan;
  try {
    batch.Bytes.reserve(batch.Piece ? pieceBytes : batchBytes);
    batch.Bytes.append(batcher.Carry);
    batcher.Carry.clear();
    for (;;) {
      const bool cut = batch.Piece ? CutPiece(batcher, batch, pieceBytes, scan)
                                   : CutLines(batcher, batch, batchBytes, pieceBytes, scan);
      if (cut) return;
      if (!ReadMore(batcher, batch, batchBytes, pieceBytes)) break;
    }
    // The input ends: a long line with it.
    if (batch.Piece) batch.EndsLine = true;
  } catch (...) {
    FailBatch(batcher, batch, scan);
  }
  batch.Last = true;
}

}  // namespace wthorize
