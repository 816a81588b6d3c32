// The progress line on standard error (--progress): "reading", the file, the bytes read of the
// total, the games so far, their rate and an estimate of the time left. Redrawn at most
// ten times a second in place, and cleared at the end; standard output is never touched.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace wthorize {

struct TProgress {
  bool On = false;
  uint64_t TotalBytes = 0;             // every input's size
  uint64_t DoneBefore = 0;             // bytes of the inputs finished
  std::atomic<uint64_t> FileBytes{0};  // bytes read of the current input
  uint64_t Games = 0;                  // game texts met
  std::string Pass, File;
  std::chrono::steady_clock::time_point Start, LastDrawn;
  bool Drawn = false;
  // Solving theoretical scores: positions that left the solving window and, of them, those
  // solved by this run; the line then shows these instead of the games.
  bool Solving = false;
  uint64_t PositionsDone = 0, PositionsSolved = 0;
  std::chrono::steady_clock::time_point SolveStart;
};

// Starts the clock.
void StartProgress(TProgress& progress, uint64_t totalBytes);

// Redraws the line when the last drawing is at least a tenth of a second old.
void TickProgress(TProgress& progress);

// The current input is done: its bytes count as finished.
void FinishProgressFile(TProgress& progress);

// Clears the line, until the next tick draws it again: before a line of the report, which may
// share the terminal.
void ClearProgress(TProgress& progress);

// Clears the line at the end of the run, however it ends.
void EndProgress(TProgress& progress);

}  // namespace wthorize
