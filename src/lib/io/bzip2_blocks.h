// Cutting a bzip2 file into its blocks, so that each block can be decoded on its own thread.
//
// A bzip2 stream is a bit stream: after the 4-byte header "BZh1".."BZh9" come blocks, each
// starting with the 48-bit magic 0x314159265359 and its CRC, at any bit position, and the end
// of the stream: the 48-bit magic 0x177245385090, the CRC of the whole stream and padding to a
// byte. Nothing records where a block ends, so the next magic is searched for; as the magic can
// also occur by chance inside a block's data, a cut is only a guess that decoding confirms (a
// block cut short never decodes with its CRC). TBzip2Splitter checks everything else of the
// structure itself (the headers, the stream CRC, the sizes): what it cannot vouch for it calls a
// doubt, and the caller then decodes the file plainly, which gives the exact verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wthorize {

inline constexpr uint64_t Bzip2BlockMagic = 0x314159265359;
inline constexpr uint64_t Bzip2EndMagic = 0x177245385090;
inline constexpr uint64_t NoBit = UINT64_MAX;

// `count` (1 to 57) bits at bit `at` of `data`, the first bit the most significant; the bits
// must lie inside data.
uint64_t ReadBits(const uint8_t* data, uint64_t at, unsigned count);

// The first bit position at or after `fromBit` at which one of the two magics lies whole in
// data[0..size), or NoBit; `isEnd` tells which one was found.
uint64_t FindBzip2Magic(const uint8_t* data, size_t size, uint64_t fromBit, bool& isEnd);

// The same search bit by bit: the reference of the fast search.
uint64_t FindBzip2MagicPlainly(const uint8_t* data, size_t size, uint64_t fromBit, bool& isEnd);

// A bzip2 stream of one block, into `stream`: the header of `level` ('1' to '9'), the bits
// [from, to) of `data` (one block, from its magic on), and the end of a stream whose CRC is the
// block's.
void Bzip2BlockStream(const uint8_t* data, uint64_t from, uint64_t to, char level,
                      std::string& stream);

enum class TBlockDecoding { Done, Overflow, Failed };

// The memory of one thread's bzip2 decoder, kept from block to block: a decoder allocates the
// same few megabytes for every block, and handing them back and forth to malloc costs page
// faults and leaves them spread over the threads' heaps.
class TBzip2Memory {
 public:
  TBzip2Memory() = default;
  TBzip2Memory(const TBzip2Memory&) = delete;
  TBzip2Memory& operator=(const TBzip2Memory&) = delete;
  ~TBzip2Memory();
  void* Allocate(size_t size) noexcept;
  void Free(void* pointer) noexcept;

 private:
  struct TArea {
    void* Pointer = nullptr;
    size_t Size = 0;
    bool Used = false;
  };
  TArea Areas[4];
};

// Decodes a stream of one block (as Bzip2BlockStream makes it) into out[0..capacity), setting
// `size`: Done when it decoded whole and checked, Overflow when it decodes whole and checked to
// more than `capacity` bytes (what `out` holds then is of no use), Failed when it does not
// decode (a wrong cut, damage, no memory).
TBlockDecoding DecodeBzip2Block(std::string_view stream, char* out, size_t capacity, size_t& size,
                                TBzip2Memory& memory) noexcept;

// Cuts the raw bytes of a file, as they arrive, into streams of one block each.
class TBzip2Splitter {
 public:
  enum class TStep {
    Block,     // `block` holds the next block as a stream of its own
    NeedMore,  // Append the next raw bytes (or call Finish at the end of the file)
    End,       // the file ended cleanly after whole streams whose CRCs match their blocks'
    Doubt,     // something the splitter cannot vouch for: the file must be decoded plainly
  };

  void Append(std::string_view raw);
  void Finish() { Finished = true; }
  TStep Next(std::string& block);

 private:
  enum class TState { Header, Magic };
  std::vector<uint8_t> Buffer;  // the raw bytes from the byte of `Bit` on
  uint64_t Bit = 0;             // where the splitter is, in bits from the start of Buffer
  uint64_t SearchFrom = 0;      // no magic lies whole before this bit (after Bit's block start)
  TState State = TState::Header;
  char Level = '9';
  uint32_t StreamCrc = 0;  // the CRCs of the blocks so far, combined as the stream's is
  bool Finished = false;
  bool StreamSeen = false;  // an empty file is no bzip2 file

  uint64_t Bits() const { return uint64_t{Buffer.size()} * 8; }
  void Compact();
};

}  // namespace wthorize
