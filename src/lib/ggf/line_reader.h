// Cutting a GGF file into lines as it is read in large blocks.
//
// LF ends a line and is not part of it; a CR stays in the line, as does every other byte. The
// first byte 26 (Ctrl-Z) ends the file: the line in which it stands ends before it. A last line
// without LF ends at the end of the file. Lines are handed out as views: into the block just
// read when a line lies wholly inside it, else into one buffer that a line spanning blocks is
// gathered in, and which grows only to the longest such line.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/growable_bytes.h"

namespace wthorize {

struct TLineReader {
  TGrowableBytes Carry;   // the start of a line that the next block continues
  bool Ended = false;     // a byte 26 was met: nothing after it is read
  bool InPieces = false;  // the current line is too long to gather: it is handed on in pieces
};

// Feeds the next block of the file; calls onLine(std::string_view) for each line it completes.
// Returns false once the file has ended at a byte 26 (the caller stops reading).
// Throws std::bad_alloc when a line does not fit into memory.
template <typename OnLine>
bool FeedLines(TLineReader& reader, std::string_view block, OnLine&& onLine);

// Ends the file: hands out the last line when it had no LF.
template <typename OnLine>
void FinishLines(TLineReader& reader, OnLine&& onLine);

// As FeedLines, but a line that would gather more than `longLine` bytes is handed on in pieces
// instead, without its LF: onPiece(std::string_view) for each, then onLineEnd() after the last.
// A line that lies within one block is always handed on whole.
template <typename OnLine, typename OnPiece, typename OnLineEnd>
bool FeedLinesOrPieces(TLineReader& reader, std::string_view block, size_t longLine,
                       OnLine&& onLine, OnPiece&& onPiece, OnLineEnd&& onLineEnd);

// As FinishLines, ending a line handed on in pieces with onLineEnd().
template <typename OnLine, typename OnLineEnd>
void FinishLinesOrPieces(TLineReader& reader, OnLine&& onLine, OnLineEnd&& onLineEnd);

// Implementation.

// False once the file has ended; else cuts `block` before its first byte 26, which ends the
// file.
inline bool StartBlock(TLineReader& reader, std::string_view& block) {
  if (reader.Ended) return false;
  if (const size_t end = block.find('\x1a'); end != std::string_view::npos) {
    block = block.substr(0, end);
    reader.Ended = true;
  }
  return true;
}

// Hands on the line whose last bytes, before its LF, are `tail`: `tail` itself when the line
// lies within the block, else the gathered line.
template <typename OnLine>
void EndLine(TLineReader& reader, std::string_view tail, OnLine& onLine) {
  if (reader.Carry.empty()) return onLine(tail);
  reader.Carry.append(tail);
  const std::string_view line = reader.Carry.view();
  reader.Carry.clear();  // the view stays valid: clearing keeps the bytes
  onLine(line);
}

template <typename OnLine>
bool FeedLines(TLineReader& reader, std::string_view block, OnLine&& onLine) {
  if (!StartBlock(reader, block)) return false;
  for (;;) {
    const size_t lf = block.find('\n');
    if (lf == std::string_view::npos) break;
    EndLine(reader, block.substr(0, lf), onLine);
    block.remove_prefix(lf + 1);
  }
  reader.Carry.append(block);
  return !reader.Ended;
}

template <typename OnLine>
void FinishLines(TLineReader& reader, OnLine&& onLine) {
  if (reader.Carry.empty()) return;
  const std::string_view line = reader.Carry.view();
  reader.Carry.clear();
  onLine(line);
}

template <typename OnLine, typename OnPiece, typename OnLineEnd>
bool FeedLinesOrPieces(TLineReader& reader, std::string_view block, size_t longLine,
                       OnLine&& onLine, OnPiece&& onPiece, OnLineEnd&& onLineEnd) {
  if (!StartBlock(reader, block)) return false;
  for (;;) {
    const size_t lf = block.find('\n');
    if (reader.InPieces) {
      onPiece(block.substr(0, lf));
      if (lf == std::string_view::npos) return !reader.Ended;
      reader.InPieces = false;
      onLineEnd();
    } else if (lf == std::string_view::npos) {
      break;
    } else {
      EndLine(reader, block.substr(0, lf), onLine);
    }
    block.remove_prefix(lf + 1);
  }
  if (reader.Carry.size() + block.size() > longLine) {
    // Too long to gather: what was gathered and the rest of the block are its first pieces.
    reader.InPieces = true;
    const std::string_view gathered = reader.Carry.view();
    reader.Carry.clear();
    onPiece(gathered);
    onPiece(block);
  } else {
    reader.Carry.append(block);
  }
  return !reader.Ended;
}

template <typename OnLine, typename OnLineEnd>
void FinishLinesOrPieces(TLineReader& reader, OnLine&& onLine, OnLineEnd&& onLineEnd) {
  if (reader.InPieces) {
    reader.InPieces = false;
    onLineEnd();
    return;
  }
  FinishLines(reader, onLine);
}

}  // namespace wthorize
