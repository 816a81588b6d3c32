// Several compressed inputs decoded at once: the next archives are opened and their decoding
// started (io/decoding_ahead.h) while an earlier input is still being read, so that a run over
// many archives keeps every core busy although each file is read, and committed, in its turn.
//
// The reader takes the inputs strictly in order. What it sees of each is what OpenInputStream
// and the reading would give it at that moment: the same bytes, and a failure to open an input
// thrown when that input is taken, not when it was opened ahead. Only compressed inputs are
// opened ahead (a plain file gains nothing by it), and only while the decoders at work, the one
// being read included, stay within `memory` bytes and `threads` threads: several gzip files
// decode at once, a bzip2 or xz file, which has threads of its own, decodes alone. A gzip file
// opened ahead is scanned for checkpoints while it waits (DecodingWaitingMemory) and decoded by
// several threads in its turn (DecodingAheadMemory): the bound keeps room for the one that
// grows when it is taken, as the one before it is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "io/decompress.h"
#include "io/input_stream.h"

namespace wthorize {

inline constexpr uint64_t InputsAheadMemory = uint64_t{40} << 20;

struct TInputToRead {
  std::string Name;
  TCompression Compression = TCompression::None;
};

class TInputsAhead {
 public:
  // With `threads` at most 1 nothing is opened ahead and every input is decoded plainly.
  TInputsAhead(std::vector<TInputToRead> inputs, std::string_view where, unsigned threads,
               uint64_t memory = InputsAheadMemory);
  TInputsAhead(const TInputsAhead&) = delete;
  TInputsAhead& operator=(const TInputsAhead&) = delete;

  // The stream of input `index`, which must come after those taken before (the inputs between
  // are passed over), decoded on threads of its own when compressed and threads are at work;
  // opens the following archives ahead. Throws the failure of opening it.
  TInputStream Take(size_t index);

  // The inputs opened ahead and not yet taken (for tests).
  size_t OpenedAhead() const { return Ahead.size(); }

 private:
  struct TOpened {
    size_t Index = 0;
    TInputStream Stream;
    std::exception_ptr Failure;  // of opening it, thrown when it is taken
    uint64_t Memory = 0;         // while it waits for its turn
    uint64_t TurnMemory = 0;     // once taken
  };
  std::vector<TInputToRead> Inputs;
  std::string Where;
  unsigned Threads;
  uint64_t Memory;
  std::deque<TOpened> Ahead;  // in input order
  size_t Next = 0;            // the next input to be taken
  size_t Considered = 0;      // inputs before this one were opened ahead or left to their turn
  uint64_t TakenMemory = 0;   // the memory of the input last taken, being read now

  TOpened Open(size_t index, TDecodingTurn turn);
  void OpenAhead();
};

}  // namespace wthorize
