/*
 * Drives zlib two ways: one inflate walks a gzip file from its start, block boundary by block
 * boundary, noting where decoding can be taken up again; others begin at such a point and decode
 * one stretch each. In the scan, Step feeds a raw block to InflateToBoundary until it is used up,
 * and EndMember and RecordCheckpoint take their figures from the counters it leaves. A stretch
 * needs Start before Next: Start sets the position, leftover bits and dictionary, Next hands out
 * bytes, and the call that finds none left checks the member's end through ExpectEnd.
 */
#include "io/gzip_checkpoints.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace wthorize {

namespace {

uInt Part(size_t size) { return static_cast<uInt>(std::min<size_t>(size, UINT_MAX)); }

}  // namespace

TGzipScan::TGzipScan(TInputFile& file, std::string_view where, const TGzipScanLimits& limits)
    : File(file),
      Where(where),
      Limits(limits),
      Raw(new unsigned char[GzipScanRawBlock]),
      Window(new unsigned char[GzipWindowSize]) {
  const int code = inflateInit2(&Zlib, 16 + MAX_WBITS);  // a gzip wrapper only
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  if (code != Z_OK) throw std::bad_alloc();  // a library that refuses: doubt, as any fault
  Live = true;
}

TGzipScan::~TGzipScan() {
  if (Live) inflateEnd(&Zlib);
}

TGzipScanState TGzipScan::Step(std::vector<TGzipCheckpoint>& checkpoints,
                               std::vector<TGzipMember>& members) {
  if (Ended) return TGzipScanState::Doubtful;
  const size_t n = ReadBlock(File, reinterpret_cast<char*>(Raw.get()), GzipScanRawBlock, Where);
  RawTotal += n;
  if (n == 0) {
    Ended = true;
    // The file may end only between members, with one at least read: an empty file, or one cut
    // inside a member, is doubtful.
    return Members > 0 && Between ? TGzipScanState::Done : TGzipScanState::Doubtful;
  }
  Zlib.next_in = Raw.get();
  Zlib.avail_in = Part(n);
  while (Zlib.avail_in > 0) {
    const int code = InflateToBoundary();
    if (code != Z_OK && code != Z_STREAM_END) return Doubt();  // the plain decoding says which
    if (code == Z_STREAM_END) {
      if (!EndMember(members)) return Doubt();
      continue;
    }
    if (!AtCheckpoint()) continue;
    if (Recorded >= Limits.Checkpoints) return Doubt();
    RecordCheckpoint(checkpoints);
  }
  return TGzipScanState::Going;
}

TGzipScanState TGzipScan::Doubt() {
  Ended = true;
  return TGzipScanState::Doubtful;
}

int TGzipScan::InflateToBoundary() {
  if (Between) {
    Between = false;
    MemberStart = true;
    MemberOut = 0;
  }
  // Room runs only to the window's edge, so inflate may also stop there, short of a boundary; with
  // WindowAt at 32000 it gets 768 bytes, and once they are filled WindowAt wraps to 0.
  const uInt room = Part(GzipWindowSize - WindowAt);
  Zlib.next_out = Window.get() + WindowAt;
  Zlib.avail_out = room;
  const int code = inflate(&Zlib, Z_BLOCK);
  const size_t produced = room - Zlib.avail_out;
  WindowAt = (WindowAt + produced) % GzipWindowSize;
  TotalOut += produced;
  MemberOut += produced;
  // Damage, or a library fault, confirms nothing of what this call gave.
  if (produced > 0 && (code == Z_OK || code == Z_STREAM_END)) ConfirmedOut = TotalOut;
  return code;
}

bool TGzipScan::EndMember(std::vector<TGzipMember>& members) {
  // zlib keeps the running CRC of a gzip member in adler. The input not yet taken is subtracted to
  // give the raw offset just past the trailer.
  members.push_back({TotalOut - MemberOut, MemberOut, static_cast<uint32_t>(Zlib.adler),
                     RawTotal - Zlib.avail_in});
  ++Members;
  // The reset leaves next_in and avail_in alone, so the next member is decoded from the rest of
  // the same raw block.
  if (inflateReset(&Zlib) != Z_OK) return false;
  Between = true;
  return true;
}

bool TGzipScan::AtCheckpoint() const {
  // At a block boundary (bit 128), not after the last block (bit 64): the member's first
  // boundary, right after its header, or one far enough from the last checkpoint.
  const bool boundary = (Zlib.data_type & 128) && !(Zlib.data_type & 64);
  if (!boundary) return false;
  const bool spaced = TotalOut - LastCheckpoint >= Limits.Spacing && Windowed < Limits.Windows;
  return MemberStart || spaced;
}

void TGzipScan::RecordCheckpoint(std::vector<TGzipCheckpoint>& checkpoints) {
  TGzipCheckpoint checkpoint;
  checkpoint.Raw = RawTotal - Zlib.avail_in;
  checkpoint.Bits = static_cast<unsigned>(Zlib.data_type & 7);
  checkpoint.Out = TotalOut;
  // A member's entry is added only when it ends, so the count of ended members is the index this
  // one will get.
  checkpoint.Member = Members;
  checkpoint.WindowSize = static_cast<size_t>(std::min<uint64_t>(MemberOut, GzipWindowSize));
  if (checkpoint.WindowSize > 0) {
    checkpoint.Window.reset(new unsigned char[checkpoint.WindowSize]);
    // The last WindowSize bytes of the circular window, oldest first.
    const size_t start = (WindowAt + GzipWindowSize - checkpoint.WindowSize) % GzipWindowSize;
    // With WindowAt at 1000 and a full window, start is 1000: 31768 bytes come from there to the
    // edge, then 1000 from the front.
    const size_t first = std::min(checkpoint.WindowSize, GzipWindowSize - start);
    std::memcpy(checkpoint.Window.get(), Window.get() + start, first);
    std::memcpy(checkpoint.Window.get() + first, Window.get(), checkpoint.WindowSize - first);
    ++Windowed;
  }
  checkpoints.push_back(std::move(checkpoint));
  ++Recorded;
  LastCheckpoint = TotalOut;
  MemberStart = false;
}

TGzipSpanDecoding::TGzipSpanDecoding() : Raw(new unsigned char[GzipSpanRawBlock]) {
  if (inflateInit2(&Zlib, -MAX_WBITS) != Z_OK) throw std::bad_alloc();  // raw deflate
  Live = true;
}

TGzipSpanDecoding::~TGzipSpanDecoding() {
  if (Live) inflateEnd(&Zlib);
}

void TGzipSpanDecoding::Start(int fd, uint64_t rawEnd, const TGzipCheckpoint& checkpoint,
                              uint64_t size, bool endsMember) {
  Fd = fd;
  RawEnd = rawEnd;
  Left = size;
  EndsMember = endsMember;
  PartCrc = static_cast<uint32_t>(crc32(0, Z_NULL, 0));
  // With bits left over, reading starts one byte early, at the byte the two blocks share.
  RawAt = checkpoint.Raw - (checkpoint.Bits ? 1 : 0);
  Zlib.avail_in = 0;
  Zlib.next_in = Raw.get();
  inflateReset(&Zlib);
  if (checkpoint.Bits) {
    // The checkpoint's block starts inside this byte: its high bits are the block's first.
    if (!Refill()) {
      // A descriptor of -1 makes each Next fail, which is how Start reports this.
      Left = 0;
      EndsMember = false;
      Fd = -1;
      return;
    }
    const int byte = *Zlib.next_in;
    ++Zlib.next_in;
    --Zlib.avail_in;
    // Deflate fills bytes from the low bit up, so with Bits at 3 the shift by 5 keeps the three
    // high bits. This must follow inflateReset, which drops primed bits.
    inflatePrime(&Zlib, static_cast<int>(checkpoint.Bits), byte >> (8 - checkpoint.Bits));
  }
  if (checkpoint.WindowSize > 0)
    inflateSetDictionary(&Zlib, checkpoint.Window.get(), Part(checkpoint.WindowSize));
}

// Replaces the whole raw buffer, so it is called only once avail_in is 0. pread leaves the
// descriptor's offset alone, so several decodings can share one descriptor; an early end of file
// fails like a read error.
bool TGzipSpanDecoding::Refill() {
  if (RawAt >= RawEnd) return false;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(GzipSpanRawBlock, RawEnd - RawAt));
  ssize_t n;
  do n = pread(Fd, Raw.get(), want, static_cast<off_t>(RawAt));
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  RawAt += static_cast<uint64_t>(n);
  Zlib.next_in = Raw.get();
  Zlib.avail_in = static_cast<uInt>(n);
  return true;
}

// After the part's last byte the member must end, and give no byte more.
bool TGzipSpanDecoding::ExpectEnd() {
  unsigned char probe = 0;
  for (;;) {
    if (Zlib.avail_in == 0 && !Refill()) return false;
    // One byte of room, so that output beyond the recorded size shows as avail_out falling to 0.
    Zlib.next_out = &probe;
    Zlib.avail_out = 1;
    const int code = inflate(&Zlib, Z_NO_FLUSH);
    if (Zlib.avail_out == 0) return false;
    if (code == Z_STREAM_END) break;
    if (code != Z_OK && !(code == Z_BUF_ERROR && Zlib.avail_in == 0)) return false;
  }
  // The trailer as the file has it now: the CRC and the size modulo 2^32, little-endian.
  unsigned char trailer[8];
  for (size_t have = 0; have < sizeof trailer;) {
    if (Zlib.avail_in == 0 && !Refill()) return false;
    const size_t n = std::min<size_t>(sizeof trailer - have, Zlib.avail_in);
    std::memcpy(trailer + have, Zlib.next_in, n);
    Zlib.next_in += n;
    Zlib.avail_in -= static_cast<uInt>(n);
    have += n;
  }
  auto word = [&](size_t at) {
    return uint32_t{trailer[at]} | uint32_t{trailer[at + 1]} << 8 |
           uint32_t{trailer[at + 2]} << 16 | uint32_t{trailer[at + 3]} << 24;
  };
  TrailerCrc = word(0);
  TrailerSize = word(4);
  return true;
}

bool TGzipSpanDecoding::Next(char* out, size_t capacity, size_t& produced) {
  produced = 0;
  if (Fd < 0) return false;
  const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity, Left));
  if (want == 0) {
    if (EndsMember && !ExpectEnd()) return false;
    // Cleared so that a further call at the end succeeds without looking for the trailer again.
    EndsMember = false;
    return true;
  }
  Zlib.next_out = reinterpret_cast<Bytef*>(out);
  Zlib.avail_out = Part(want);
  while (Zlib.avail_out > 0) {
    if (Zlib.avail_in == 0 && !Refill()) return false;
    const int code = inflate(&Zlib, Z_NO_FLUSH);
    if (code == Z_STREAM_END && Zlib.avail_out > 0) return false;  // shorter than recorded
    // Z_BUF_ERROR with no input left only asks for a refill, which the next round does.
    if (code != Z_OK && code != Z_STREAM_END && !(code == Z_BUF_ERROR && Zlib.avail_in == 0))
      return false;
  }
  produced = want;
  Left -= want;
  PartCrc = static_cast<uint32_t>(crc32(PartCrc, reinterpret_cast<const Bytef*>(out), Part(want)));
  return true;
}

}  // namespace wthorize
