// Entry points into a gzip file, so that its parts can be decoded on several threads at once.
//
// A scan (TGzipScan) decodes the file from its start on one thread, keeping of the output only
// its last 32 KiB, and records checkpoints at the boundaries of deflate blocks: where each member's
// deflate data starts, and then about every `Spacing` decoded bytes. A checkpoint holds the bit at
// which its block starts and the 32 KiB decoded before it within its member (the window that
// the block's back references may reach). From a checkpoint, a raw inflate primed with the bits
// of the byte split at it and given the window as its dictionary decodes on exactly as the
// whole decoding does (TGzipSpanDecoding). The scan also records each member's decoded size and
// CRC, which zlib checked against the member's trailer; the part that ends a member reads the
// trailer again, so that the parts decoded apart are checked against the file as it is then:
// their CRCs combined (crc32_combine) and their sizes must give the trailer's.
//
// The scan is deliberately strict: whatever is not a clean sequence of whole gzip members (a
// read failure, damage, a cut end, bytes after the last member, too many checkpoints) ends it as
// doubtful, and the caller then leaves the file to the plain decoding, whose message is the one
// to report. Memory: the raw block, the 32 KiB window, and `Windows` windows of 32 KiB at most;
// checkpoints beyond that many keep no window (only those at a member's start, which need
// none), and at `Checkpoints` checkpoints in all the scan gives up.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"

namespace wthorize {

inline constexpr size_t GzipWindowSize = size_t{32} << 10;
inline constexpr size_t GzipScanRawBlock = size_t{256} << 10;
inline constexpr size_t GzipSpanRawBlock = size_t{64} << 10;
// What zlib allocates for an inflate beside its window (its state), rounded up.
inline constexpr size_t GzipInflateState = size_t{8} << 10;

struct TGzipCheckpoint {
  uint64_t Raw = 0;   // the first raw byte wholly after the checkpoint
  unsigned Bits = 0;  // the bits of the byte before Raw that belong after it (0 to 7)
  uint64_t Out = 0;   // the decoded offset in the file
  uint32_t Member = 0;
  std::unique_ptr<unsigned char[]> Window;  // the decoded bytes before it in its member
  size_t WindowSize = 0;                    // at most GzipWindowSize
};

struct TGzipMember {
  uint64_t Out = 0;   // the decoded offset of its first byte in the file
  uint64_t Size = 0;  // decoded bytes
  uint32_t Crc = 0;   // of its decoded bytes, as its trailer gives it
  uint64_t RawEnd = 0;
};

struct TGzipScanLimits {
  uint64_t Spacing = uint64_t{1} << 20;  // decoded bytes between checkpoints, at least
  size_t Windows = 96;
  size_t Checkpoints = 4096;
};

enum class TGzipScanState : uint8_t { Going, Done, Doubtful };

class TGzipScan {
 public:
  // Scans `file` from where it stands (its start); the file must outlive the scan.
  TGzipScan(TInputFile& file, std::string_view where, const TGzipScanLimits& limits);
  ~TGzipScan();
  TGzipScan(const TGzipScan&) = delete;
  TGzipScan& operator=(const TGzipScan&) = delete;

  // Reads one raw block and decodes it, appending the checkpoints and the members it completes.
  // Throws what ReadBlock throws (the caller takes it as doubt).
  TGzipScanState Step(std::vector<TGzipCheckpoint>& checkpoints, std::vector<TGzipMember>& members);

  // Decoded bytes that the scan has decoded without fault, in calls that each gave some: the
  // plain decoding also decodes past each of them without fault (it decodes at most the symbol
  // that gives the byte after the ones it hands out).
  uint64_t Confirmed() const { return ConfirmedOut; }
  uint64_t RawRead() const { return RawTotal; }

 private:
  TInputFile& File;
  std::string Where;
  TGzipScanLimits Limits;
  z_stream Zlib{};
  bool Live = false;
  std::unique_ptr<unsigned char[]> Raw, Window;
  size_t WindowAt = 0;  // where the next decoded byte goes in the circular window
  uint64_t RawTotal = 0, TotalOut = 0, MemberOut = 0, LastCheckpoint = 0, ConfirmedOut = 0;
  uint32_t Members = 0;
  size_t Recorded = 0, Windowed = 0;
  bool Between = true;      // no member begun: the next byte starts one
  bool MemberStart = true;  // the member's first checkpoint is still to come
  bool Ended = false;
  TGzipScanState Doubt();  // ends the scan: the plain decoding takes the file
  // Decodes up to the next deflate block boundary (or member end) into the circular window.
  int InflateToBoundary();
  // Records the member just ended and readies the decoder for the next; false if it cannot.
  bool EndMember(std::vector<TGzipMember>& members);
  bool AtCheckpoint() const;  // the decoder stands where a checkpoint belongs
  void RecordCheckpoint(std::vector<TGzipCheckpoint>& checkpoints);
};

// Decodes one part of a scanned file from a checkpoint on, reading the file by offset.
class TGzipSpanDecoding {
 public:
  TGzipSpanDecoding();
  ~TGzipSpanDecoding();
  TGzipSpanDecoding(const TGzipSpanDecoding&) = delete;
  TGzipSpanDecoding& operator=(const TGzipSpanDecoding&) = delete;

  // The `size` decoded bytes from `checkpoint` on, from the descriptor `fd` read no further
  // than `rawEnd`; `endsMember`: the member must end exactly after them.
  void Start(int fd, uint64_t rawEnd, const TGzipCheckpoint& checkpoint, uint64_t size,
             bool endsMember);
  // The next decoded bytes, up to `capacity`: 0 once the part is out. False when the part
  // cannot be decoded as the scan recorded it (a read failure, or a file that changed).
  bool Next(char* out, size_t capacity, size_t& produced);
  uint32_t Crc() const { return PartCrc; }
  // Of a part that ends its member, once it is out: the member's trailer as read now.
  uint32_t MemberCrc() const { return TrailerCrc; }
  uint32_t MemberSize() const { return TrailerSize; }  // modulo 2^32

 private:
  z_stream Zlib{};
  bool Live = false;
  int Fd = -1;
  uint64_t RawAt = 0, RawEnd = 0, Left = 0;
  bool EndsMember = false;
  uint32_t PartCrc = 0, TrailerCrc = 0, TrailerSize = 0;
  std::unique_ptr<unsigned char[]> Raw;

  bool Refill();
  bool ExpectEnd();
};

}  // namespace wthorize
