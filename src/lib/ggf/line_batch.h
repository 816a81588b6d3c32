// Cutting an input into batches of whole lines, and reading the games of a batch in steps: the
// units of work of the parallel scan (ggf/parallel_scan.h).
//
// The lines are those of ggf/line_reader.h: LF ends a line, a CR stays in it, the first byte 26
// ends the input. A batch holds whole lines, each with its LF (only the input's last line may
// lack one). It ends at the last line end within its first `batchBytes` bytes; when there is
// none, the line that starts it is longer than that and becomes a batch of its own. The input is
// read straight into the batch (ReadNextBytes: a plain file gets no copy beside the kernel's);
// only the start of a line cut off the end of a batch is copied, out and into the next. The
// byte 26 is not looked for here but where the lines of a batch are read (ReadBatchGames, and
// the workers for the pieces of a long line), in the same pass that finds the line ends, so a
// batch may hold bytes after it, which are never read as games.
// A line longer than a batch is held whole up to MinPieceBytes and beyond that cut into pieces
// of a batch's size (at least MinPieceBytes), each a batch of its own (Piece), which are cut into
// game texts as they come, in order (ggf/long_line.h): memory stays flat whatever the lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "ggf/game_reading.h"
#include "ggf/game_text.h"
#include "ggf/line_end.h"
#include "ggf/scan.h"
#include "io/growable_bytes.h"
#include "io/input_stream.h"

namespace wthorize {

// A line longer than a batch is held whole up to this size, at least, and cut into pieces of
// that size beyond (so that tiny batches in tests do not cut every line into bytes).
inline constexpr size_t MinPieceBytes = 4096;

struct TLineBatch {
  TGrowableBytes Bytes;        // the lines
  bool Last = false;           // the input ends with this batch (it may be empty)
  // A piece of a line longer than a batch, without LF, instead of whole lines: the first piece
  // of its line, and whether the line ends with it.
  bool Piece = false;
  bool FirstPiece = false;
  bool EndsLine = false;
  std::exception_ptr Failure;  // the read that failed after these lines (Last is set)

  std::string_view Text() const { return Bytes.view(); }
};

// Gives its bytes back when a long line made them far larger than a batch, so that memory goes
// back down after the line.
void TrimLineBatch(TLineBatch& batch, size_t batchBytes);

// Where the cutting of one input stands between two batches.
struct TLineBatcher {
  TInputStream& Input;
  size_t BatchBytes;
  // What the previous batch was cut before: the start of a line, or after a line longer than a
  // batch everything read after its LF.
  std::string Carry;
  bool Ended = false;       // the input ended: nothing more is read
  bool InLongLine = false;  // the next batch is the next piece of a line longer than a batch

  TLineBatcher(TInputStream& input, size_t batchBytes) : Input(input), BatchBytes(batchBytes) {}
};

// Fills `batch` with the next lines of the input, or the next piece of a long line, reading as
// much as it needs. Does not throw: when a read fails (or memory runs out), the batch holds the
// whole lines read before (a piece: the bytes read before), with Failure and Last set, and the
// line the failure cut short is dropped, as in ScanGgfInput.
void ReadLineBatch(TLineBatcher& batcher, TLineBatch& batch) noexcept;

// How far the games of a batch have been read.
struct TBatchProgress {
  size_t Next = 0;                         // offset of the first line not started
  uint64_t Lines = 0;                      // lines started, counted from 1 within the batch
  TGameCutter Cutter{std::string_view()};  // the rest of the line last started
  bool EndOfFile = false;                  // a byte 26 ended the line last started, and the input
};

// Reads the games of `text` (a batch) from where `progress` stands, as ScanGgfLine does line by
// line, and calls onRead(TGameRead&) for each, its Line counted within the batch. A byte 26 ends
// the line it stands in and the batch (EndOfFile). Stops after a game for which onRead returns
// false; a later call goes on from there. Throws what onRead throws, nothing else.
template <typename OnRead>
void ReadBatchGames(TBatchProgress& progress, std::string_view text, OnRead&& onRead);

// Implementation.

template <typename OnRead>
void ReadBatchGames(TBatchProgress& progress, std::string_view text, OnRead&& onRead) {
  TGameRead read;
  for (;;) {
    while (NextGameRead(progress.Cutter, progress.Lines, read))
      if (!onRead(read)) return;
    if (progress.Next >= text.size()) return;
    // At text.size(): the input's last line, without LF.
    const size_t end = FindLineEnd(text, progress.Next);
    progress.Cutter = TGameCutter(text.substr(progress.Next, end - progress.Next));
    if (end < text.size() && text[end] == EndOfFileMark) {
      progress.EndOfFile = true;
      progress.Next = text.size();
    } else {
      progress.Next = end + 1;
    }
    ++progress.Lines;
  }
}

}  // namespace wthorize
