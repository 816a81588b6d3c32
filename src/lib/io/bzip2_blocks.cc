/*
 * Finds where each block of a bzip2 file begins and ends, at any bit position, and repacks it as a
 * byte-aligned stream that bzlib can decode by itself. Raw bytes go in through Append; Next walks
 * over headers, blocks and end marks, takes the next magic as a block's end and has the block's
 * bits shifted into the caller's string. DecodeBzip2Block takes that string, with a TBzip2Memory
 * lending bzlib its working areas. The splitter decodes nothing, so a wrong cut shows only in the
 * decoding. Finish must follow the last Append, or Next goes on asking for more.
 */
#include "io/bzip2_blocks.h"

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace wthorize {

namespace {

constexpr uint64_t Mask48 = (uint64_t{1} << 48) - 1;
// The order counts: index 1 means the end magic, both in `isEnd` and in bits 8 to 15 of the
// table's entries.
constexpr uint64_t Magics[2] = {Bzip2BlockMagic, Bzip2EndMagic};

// For each value of the byte after the one a magic starts in: which (magic, shift) pairs it
// allows, bit 8 * magic + shift. A byte that allows none (15 values in 16) is passed at once.
constexpr std::array<uint16_t, 256> SecondByteTable() {
  std::array<uint16_t, 256> table{};
  // When a magic starts `shift` bits into a byte, the following byte holds its bits 32 + shift to
  // 39 + shift: for the block magic 0x41 at shift 0, 0x14 at shift 4.
  for (unsigned magic = 0; magic < 2; ++magic)
    for (unsigned shift = 0; shift < 8; ++shift)
      table[(Magics[magic] >> (32 + shift)) & 0xff] |= uint16_t(1u << (8 * magic + shift));
  return table;
}
constexpr std::array<uint16_t, 256> SecondByte = SecondByteTable();

// The 8 bytes at `at`, big-endian, with zeros past the end.
uint64_t Word(const uint8_t* data, size_t size, size_t at) {
  uint64_t word = 0;
  for (size_t i = 0; i < 8; ++i) word = word << 8 | (at + i < size ? data[at + i] : 0u);
  return word;
}

// Writes `count` bits of `value` (the most significant first) at bit `at` of `out`, whose
// bytes from that bit on are zero.
void PutBits(uint8_t* out, uint64_t at, uint64_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i, ++at)
    if (value >> (count - 1 - i) & 1) out[at / 8] = uint8_t(out[at / 8] | 0x80u >> (at % 8));
}

}  // namespace

uint64_t ReadBits(const uint8_t* data, uint64_t at, unsigned count) {
  const size_t first = size_t(at / 8), last = size_t((at + count - 1) / 8);
  uint64_t word = 0;
  for (size_t i = first; i <= last; ++i) word = word << 8 | data[i];
  // The bits read past the wanted ones: at = 3 and count = 48 take bytes 0 to 6, 56 bits, of which
  // 56 - 51 = 5 are shifted out. With 57 bits at most and up to 7 before them, the word's 64 bits
  // suffice.
  const unsigned spare = unsigned((last + 1) * 8 - (at + count));
  return (word >> spare) & ((uint64_t{1} << count) - 1);
}

uint64_t FindBzip2Magic(const uint8_t* data, size_t size, uint64_t fromBit, bool& isEnd) {
  const uint64_t bits = uint64_t{size} * 8;
  for (size_t i = size_t(fromBit / 8); i + 1 < size && uint64_t{i} * 8 + 48 <= bits; ++i) {
    const unsigned allowed = SecondByte[data[i + 1]];
    if (!allowed) continue;
    const uint64_t word = Word(data, size, i);
    for (unsigned shift = 0; shift < 8; ++shift) {
      const uint64_t at = uint64_t{i} * 8 + shift;
      // The first test matters in the starting byte, whose earlier bits are out of range; the
      // second keeps the zeros that Word adds past the end from completing a magic.
      if (at < fromBit || at + 48 > bits) continue;
      for (unsigned magic = 0; magic < 2; ++magic) {
        if (!(allowed >> (8 * magic + shift) & 1)) continue;
        if (((word >> (16 - shift)) & Mask48) == Magics[magic]) {
          isEnd = magic == 1;
          return at;
        }
      }
    }
  }
  return NoBit;
}

uint64_t FindBzip2MagicPlainly(const uint8_t* data, size_t size, uint64_t fromBit, bool& isEnd) {
  for (uint64_t at = fromBit; at + 48 <= uint64_t{size} * 8; ++at) {
    const uint64_t bits = ReadBits(data, at, 48);
    if (bits == Bzip2BlockMagic || bits == Bzip2EndMagic) {
      isEnd = bits == Bzip2EndMagic;
      return at;
    }
  }
  return NoBit;
}

void Bzip2BlockStream(const uint8_t* data, uint64_t from, uint64_t to, char level,
                      std::string& stream) {
  const uint64_t count = to - from;
  const size_t bodyBytes = size_t((count + 7) / 8);
  // Zeroed because PutBits can set bits but not clear them; the 80 bits are the end magic and the
  // CRC.
  stream.assign(4 + size_t((count + 80 + 7) / 8), '\0');
  stream[0] = 'B';
  stream[1] = 'Z';
  stream[2] = 'h';
  stream[3] = level;
  uint8_t* out = reinterpret_cast<uint8_t*>(stream.data()) + 4;
  const size_t first = size_t(from / 8);
  const unsigned shift = unsigned(from % 8);
  const size_t lastByte = size_t((to - 1) / 8);  // the last byte of data that is read
  for (size_t j = 0; j < bodyBytes; ++j) {
    const unsigned high = unsigned(data[first + j]) << shift;
    // A byte-aligned block takes nothing from the following byte, and the last byte may have no
    // successor within the block's range.
    const unsigned low =
        shift && first + j + 1 <= lastByte ? data[first + j + 1] >> (8 - shift) : 0;
    out[j] = uint8_t(high | low);
  }
  // Clears what the last byte copied from beyond `to`, where the end magic goes next: with 3 bits
  // left over the mask's low byte is 0xe0.
  if (count % 8) out[bodyBytes - 1] = uint8_t(out[bodyBytes - 1] & (0xff00u >> (count % 8)));
  PutBits(out, count, Bzip2EndMagic, 48);
  // The block's CRC follows its magic. For a single block the stream's CRC equals it, as the
  // combination starts from 0.
  PutBits(out, count + 48, ReadBits(data, from + 48, 32), 32);
}

TBzip2Memory::~TBzip2Memory() {
  for (TArea& area : Areas) std::free(area.Pointer);
}

// An exact fit is looked for in all areas first, so that an idle area of another size is not given
// up while a fitting one is there.
void* TBzip2Memory::Allocate(size_t size) noexcept {
  for (TArea& area : Areas)
    if (!area.Used && area.Pointer && area.Size == size) {
      area.Used = true;
      return area.Pointer;
    }
  for (TArea& area : Areas)
    if (!area.Used) {
      std::free(area.Pointer);
      area = {std::malloc(size), size, true};
      return area.Pointer;
    }
  return std::malloc(size);  // never: a decoder allocates three areas at most
}

// The area keeps its memory and is merely marked idle, for the next block's decoder to take; the
// destructor releases it.
void TBzip2Memory::Free(void* pointer) noexcept {
  for (TArea& area : Areas)
    if (area.Pointer == pointer && area.Used) {
      area.Used = false;
      return;
    }
  std::free(pointer);
}

TBlockDecoding DecodeBzip2Block(std::string_view stream, char* out, size_t capacity, size_t& size,
                                TBzip2Memory& memory) noexcept {
  size = 0;
  bz_stream bz{};
  bz.opaque = &memory;
  bz.bzalloc = [](void* opaque, int count, int each) {
    return static_cast<TBzip2Memory*>(opaque)->Allocate(size_t(count) * size_t(each));
  };
  bz.bzfree = [](void* opaque, void* pointer) {
    static_cast<TBzip2Memory*>(opaque)->Free(pointer);
  };
  if (capacity == 0 || BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) return TBlockDecoding::Failed;
  bz.next_in = const_cast<char*>(stream.data());  // bzlib never writes through it
  bz.avail_in = unsigned(stream.size());
  bz.next_out = out;
  bz.avail_out = unsigned(std::min<size_t>(capacity, UINT32_MAX));
  // A call that takes no input and gives no output means the block was cut short.
  auto step = [&bz] {
    // bzlib answers BZ_OK when it runs out of input, so without this check a block cut short would
    // loop forever.
    const unsigned in = bz.avail_in, outLeft = bz.avail_out;
    const int code = BZ2_bzDecompress(&bz);
    return code == BZ_OK && in == bz.avail_in && outLeft == bz.avail_out ? BZ_DATA_ERROR : code;
  };
  int code = BZ_OK;
  while (code == BZ_OK && bz.avail_out > 0) code = step();
  size = capacity - bz.avail_out;
  bool overflow = false;
  // Too large for the buffer: decoded to its end all the same (over the buffer), so that only
  // a block that is known to decode is handed to the reader's own decoder.
  while (code == BZ_OK) {
    overflow = true;
    bz.next_out = out;
    bz.avail_out = unsigned(std::min<size_t>(capacity, UINT32_MAX));
    code = step();
  }
  BZ2_bzDecompressEnd(&bz);
  // At BZ_STREAM_END bzlib has compared the CRCs too. Input left over means that the stream ended
  // before the cut did.
  if (code != BZ_STREAM_END || bz.avail_in != 0) return TBlockDecoding::Failed;
  return overflow ? TBlockDecoding::Overflow : TBlockDecoding::Done;
}

void TBzip2Splitter::Append(std::string_view raw) {
  Buffer.insert(Buffer.end(), raw.begin(), raw.end());
}

void TBzip2Splitter::Compact() {
  const size_t drop = size_t(Bit / 8);
  // Erasing moves all the remaining bytes, so it waits until 1 MiB or half the buffer is used up.
  // Afterwards Bit is 0 to 7, the position within the first byte kept.
  if (drop < (size_t{1} << 20) && drop * 2 < Buffer.size()) return;
  Buffer.erase(Buffer.begin(), Buffer.begin() + ptrdiff_t(drop));
  Bit -= uint64_t{drop} * 8;
  SearchFrom = SearchFrom > uint64_t{drop} * 8 ? SearchFrom - uint64_t{drop} * 8 : 0;
}

// NeedMore leaves the position where it was, so the call can be repeated after Append or Finish.
TBzip2Splitter::TStep TBzip2Splitter::Next(std::string& block) {
  for (;;) {
    if (State == TState::Header) {
      // Bit is a multiple of 8 here: it starts at 0, and the end of a stream rounds it up.
      const size_t at = size_t(Bit / 8);
      if (Buffer.size() - at < 4) {
        if (!Finished) return TStep::NeedMore;
        return Buffer.size() == at && StreamSeen ? TStep::End : TStep::Doubt;
      }
      const uint8_t* header = Buffer.data() + at;
      if (std::memcmp(header, "BZh", 3) != 0 || header[3] < '1' || header[3] > '9')
        return TStep::Doubt;
      Level = char(header[3]);
      Bit += 32;
      StreamCrc = 0;
      StreamSeen = true;
      State = TState::Magic;
      SearchFrom = 0;
      continue;
    }
    // A block and an end mark both open with 48 bits of magic and 32 of CRC, which must be there
    // before ReadBits may touch them.
    if (Bits() < Bit + 80) return Finished ? TStep::Doubt : TStep::NeedMore;
    const uint64_t magic = ReadBits(Buffer.data(), Bit, 48);
    const uint32_t crc = uint32_t(ReadBits(Buffer.data(), Bit + 48, 32));
    if (magic == Bzip2EndMagic) {
      if (crc != StreamCrc) return TStep::Doubt;
      // Skips the padding: an end mark at bit 1003 ends at 1083, and the next header is looked for
      // at 1088. Files of several streams go round again from there.
      Bit = (Bit + 80 + 7) / 8 * 8;
      State = TState::Header;
      Compact();
      continue;
    }
    if (magic != Bzip2BlockMagic) return TStep::Doubt;
    // No block of this level compresses to more than this (bzip2 expands data by about 1%).
    const uint64_t limit = (uint64_t(Level - '0') * 125000 + 4096) * 8;
    bool isEnd = false;
    // Starts behind the block's own magic and CRC, or the search would find the block itself.
    const uint64_t from = std::max(Bit + 80, SearchFrom);
    const uint64_t next = FindBzip2Magic(Buffer.data(), Buffer.size(), from, isEnd);
    if (next == NoBit) {
      if (Bits() - Bit > limit || Finished) return TStep::Doubt;
      // A magic needs 48 bits, so every start up to Bits() - 48 has been tried; the next search
      // resumes right after, not at the block's beginning.
      SearchFrom = std::max(from, Bits() - 47);
      return TStep::NeedMore;
    }
    if (next - Bit > limit) return TStep::Doubt;
    // Rotated left by one bit before each block's stored CRC is mixed in, so the order of blocks
    // counts: 0x80000000 and then 1 give 0.
    StreamCrc = (StreamCrc << 1 | StreamCrc >> 31) ^ crc;
    // Copied out before Compact, which moves the bytes that Bit and `next` refer to.
    Bzip2BlockStream(Buffer.data(), Bit, next, Level, block);
    Bit = next;
    SearchFrom = 0;
    Compact();
    return TStep::Block;
  }
}

}  // namespace wthorize
