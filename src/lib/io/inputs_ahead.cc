#include "io/inputs_ahead.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "io/failure.h"

namespace wthorize {

namespace {

// The threads a decoding ahead keeps busy.
unsigned ThreadsOf(TCompression kind, unsigned threads) {
  return kind == TCompression::Gzip ? 1 : threads;
}

}  // namespace

TInputsAhead::TInputsAhead(std::vector<TInputToRead> inputs, std::string_view where,
                           unsigned threads, uint64_t memory)
    : Inputs(std::move(inputs)), Where(where), Threads(threads), Memory(memory) {}

TInputsAhead::TOpened TInputsAhead::Open(size_t index, TDecodingTurn turn) {
  const TInputToRead& input = Inputs[index];
  TOpened opened;
  opened.Index = index;
  opened.TurnMemory = DecodingAheadMemory(input.Compression, Threads, turn);
  opened.Memory = turn == TDecodingTurn::Later ? DecodingWaitingMemory(input.Compression, Threads)
                                               : opened.TurnMemory;
  try {
    opened.Stream = OpenInputStream(input.Name, Where, input.Compression, Threads);
    opened.Stream.SetDecodeTurn(turn);
    StartDecodingInput(opened.Stream, Where);
  } catch (const RunFailure&) {
    // Thrown when the input is taken: then it is the failure the run meets.
    opened.Failure = std::current_exception();
  }
  return opened;
}

void TInputsAhead::OpenAhead() {
  if (Threads <= 1) return;
  // The first input ahead grows to its turn's memory only as the one taken is released: room
  // for the largest such growth is kept beside the one taken.
  uint64_t memory = TakenMemory, growth = 0;
  unsigned threads = TakenMemory ? ThreadsOf(Inputs[Next - 1].Compression, Threads) : 0;
  for (const TOpened& opened : Ahead) {
    if (opened.Failure) continue;  // holds nothing
    memory += opened.Memory;
    growth = std::max(growth, opened.TurnMemory - opened.Memory);
    threads += ThreadsOf(Inputs[opened.Index].Compression, Threads);
  }
  for (Considered = std::max(Considered, Next); Considered < Inputs.size(); ++Considered) {
    const TCompression kind = Inputs[Considered].Compression;
    if (kind == TCompression::None) continue;  // opened in its turn
    const uint64_t more = DecodingWaitingMemory(kind, Threads);
    const uint64_t grows =
        std::max(growth, DecodingAheadMemory(kind, Threads, TDecodingTurn::Later) - more);
    const unsigned busy = ThreadsOf(kind, Threads);
    if (memory + more + grows > Memory || threads + busy > Threads) return;
    Ahead.push_back(Open(Considered, TDecodingTurn::Later));
    if (Ahead.back().Failure) continue;
    memory += more;
    growth = grows;
    threads += busy;
  }
}

TInputStream TInputsAhead::Take(size_t index) {
  if (index < Next || index >= Inputs.size())
    throw std::invalid_argument("TInputsAhead::Take: inputs are taken in order");
  while (!Ahead.empty() && Ahead.front().Index < index) Ahead.pop_front();  // passed over
  TOpened opened;
  if (!Ahead.empty() && Ahead.front().Index == index) {
    opened = std::move(Ahead.front());
    Ahead.pop_front();
  } else {
    opened = Open(index, TDecodingTurn::Now);
  }
  Next = index + 1;
  TakenMemory = opened.Failure ? 0 : opened.TurnMemory;
  if (opened.Failure) std::rethrow_exception(opened.Failure);
  OpenAhead();
  return std::move(opened.Stream);
}

}  // namespace wthorize
