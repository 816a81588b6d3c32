// Scanning GGF inputs on several threads, with every game handed to the sink in input order.
//
// The same contract as ScanGgfInput (ggf/scan.h), which stays the plain reference: the sink sees
// the same games with the same contents in the same order, the count is the same, a failure to
// read surfaces after every game before it and none after, and what the sink throws propagates
// unchanged.
//
// The shape is an ordered ring. Each input is cut into batches of whole lines
// (ggf/line_batch.h), numbered from 0; batch n lives in slot n mod the ring's size, and a slot
// goes Free -> Reading -> Filled -> Scanning -> Scanned -> Delivering -> Free. A fixed pool of
// worker threads, started once for the whole run (by the TParallelScan), does both kinds of
// work: one of them at a time reads the next batch straight from the input into its slot, the
// others read the games of filled batches (cutting, classifying, ReadGame, the byte 26 in the
// same pass as the line ends). The calling thread delivers the scanned batches strictly by
// number, calling the sink for each game, so the outputs are the same for every number of jobs;
// the sink is only ever called on the calling thread.
//
// At most the ring's slots (2 x jobs + 2, at most 64) and 32 MiB of their lines and games are in
// flight, so memory stays flat whatever the size of the input: a line longer than a batch is a
// batch of its own, and a batch holds its games only up to the size of a batch (the rest are
// read when it is delivered). An input of one batch is read on the calling thread alone.
//
// Fallbacks: with jobs <= 1, or when not one worker thread can be started (a thread that cannot
// be created, for whatever reason, is simply not there), every input is read by ScanGgfInput
// (or, with a hint of the games to come to tell, in batches on the calling thread; see Scan).
// When the sink throws, or a failure ends the input, Scan waits until no worker holds a batch of
// the input before it leaves; the workers stay for the next input. Memory that runs out surfaces
// as std::bad_alloc, at the batch where it ran out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ggf/game_reading.h"
#include "io/input_stream.h"

namespace wthorize {

inline constexpr size_t ParallelBatchBytes = size_t{256} << 10;

class TScanRing;

class TParallelScan {
 public:
  // Starts up to `jobs` worker threads (none with jobs <= 1); `batchBytes` (at least 1) sets the
  // size of a batch (tests make it tiny).
  explicit TParallelScan(unsigned jobs, size_t batchBytes = ParallelBatchBytes);
  TParallelScan(const TParallelScan&) = delete;
  TParallelScan& operator=(const TParallelScan&) = delete;
  ~TParallelScan();  // stops and joins the workers

  // ScanGgfInput with the workers at work.
  //
  // `ahead`, when given, is told of games a few games before the sink gets them, on the calling
  // thread, in input order: of the games read ahead of the sink, not all (not of those beyond
  // what a batch holds ahead, nor of those cut from a line longer than a batch). It is a hint,
  // for the sink to fetch what it will need (the player table's slots), and must not change what
  // the sink does. Without workers, a hint to tell has the batches read on the calling thread,
  // their games ahead of the sink as the workers would.
  int32_t Scan(TInputStream& input, const TGameSink& sink, const TGameSink* ahead = nullptr);

  // The worker threads running (0: every input is read by ScanGgfInput).
  unsigned Workers() const;

 private:
  size_t BatchBytes_;
  std::unique_ptr<TScanRing> Ring_;  // none with jobs <= 1
};

// One input scanned by a TParallelScan of its own: its threads are joined before it returns.
int32_t ScanGgfInputParallel(TInputStream& input, const TGameSink& sink, unsigned jobs,
                             size_t batchBytes = ParallelBatchBytes);

}  // namespace wthorize
