// Scanning GGF input on several threads, with every game handed to the sink in input order.
//
// The same contract as ScanGgfInput (ggf/scan.h), which stays the plain reference: the sink sees
// the same games with the same contents in the same order, the count is the same, a failure to
// read surfaces after every game before it and none after, and what the sink throws propagates
// unchanged.
//
// Stages: one thread reads the input ahead and cuts it into batches of whole lines
// (ggf/line_batch.h); `jobs` worker threads read the games of a batch (cutting, classifying,
// ReadGame); the calling thread commits the batches strictly in order, calling the sink for each
// game (it reads games itself only when no worker could be started). The sink is only ever
// called on the calling thread, whose commit is the one part that cannot be shared: it is not
// made to read games beside it. At most a fixed number of batches (2 x jobs + 2, at most 64)
// and 32 MiB of their lines and games are in flight beside the one being read, so memory
// stays flat whatever the size of the input: a line longer than a batch is a batch of its own,
// and a batch holds its games only up to the size of a batch (the rest are read when it is
// committed). The first three batches are read on the calling thread alone, so that an input of
// a few batches starts no thread (thousands of small files are read as fast as with one job).
//
// When the sink throws, the threads are stopped and joined before the exception leaves. Memory
// that runs out surfaces as std::bad_alloc, at the batch where it ran out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ggf/game_reading.h"
#include "io/input_stream.h"

namespace wthorize {

inline constexpr size_t ParallelBatchBytes = size_t{256} << 10;

// ScanGgfInput with `jobs` threads at work; `jobs` <= 1 is ScanGgfInput itself, with no thread
// started. `batchBytes` (at least 1) sets the size of a batch (tests make it tiny).
//
// `ahead`, when given, is told of games a few games before the sink gets them, on the calling
// thread, in input order: of the games read ahead of the sink, not all (not of those beyond what
// a batch holds ahead, nor of those cut from a line longer than a batch). It is a hint, for the sink to fetch what it will need (the player table's slots), and
// must not change what the sink does. With `ahead`, `jobs` <= 1 reads the batches on the calling
// thread alone, their games ahead of the sink as the workers do.
int32_t ScanGgfInputParallel(TInputStream& input, const TGameSink& sink, unsigned jobs,
                             size_t batchBytes = ParallelBatchBytes,
                             const TGameSink* ahead = nullptr);

}  // namespace wthorize
