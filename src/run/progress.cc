/*
 * Keeps one status line on standard error up to date by drawing over it. A drawing starts with a
 * carriage return and ends with an erase to the end of the line, so a shorter text leaves nothing
 * of a longer one behind. StartProgress comes first, because the game rate and the time left are
 * measured from its clock. TickProgress then picks the reading or the solving layout, and both
 * estimate from the bytes of finished inputs plus those of the current one.
 */
#include "run/progress.h"

#include <cstdio>

#include "io/console.h"
#include "io/shown.h"

namespace wthorize {

namespace {

// Rounds to the nearest second and shows hours only from 3600 on: 59.6 gives "1:00", 3725 gives
// "1:02:05".
std::string Duration(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

// The positions done (those found in the cache included) and solved, the rate of the positions
// solved, and the time left at the rate the inputs are read, which the solving holds back.
void DrawSolving(TProgress& progress, std::chrono::steady_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - progress.SolveStart).count();
  const double rate = seconds > 0 ? double(progress.PositionsSolved) / seconds : 0;
  const uint64_t done = progress.DoneBefore + progress.FileBytes.load(std::memory_order_relaxed);
  std::string line = "\rsolving " + progress.File + ": " + std::to_string(progress.PositionsDone) +
                     " positions, " + std::to_string(progress.PositionsSolved) + " solved, " +
                     std::to_string(static_cast<uint64_t>(rate)) + " positions/s";
  if (done > 0 && progress.TotalBytes > done && seconds > 0.5)
    line += ", " + Duration(seconds * double(progress.TotalBytes - done) / double(done)) + " left";
  line += "\x1b[K";
  WriteErrorNow(line);
}

}  // namespace

void StartProgress(TProgress& progress, uint64_t totalBytes) {
  progress.TotalBytes = totalBytes;
  progress.Start = progress.LastDrawn = std::chrono::steady_clock::now();
}

void TickProgress(TProgress& progress) {
  if (!progress.On) return;
  const auto now = std::chrono::steady_clock::now();
  // The limit applies only while a line is on the screen: the first tick, and the first after
  // ClearProgress, draws at once.
  if (progress.Drawn && now - progress.LastDrawn < std::chrono::milliseconds(100)) return;
  progress.LastDrawn = now;
  progress.Drawn = true;
  if (progress.Solving) return DrawSolving(progress, now);
  const uint64_t done = progress.DoneBefore + progress.FileBytes.load(std::memory_order_relaxed);
  const double seconds = std::chrono::duration<double>(now - progress.Start).count();
  const double rate = seconds > 0 ? double(progress.Games) / seconds : 0;
  std::string line =
      "\r" + progress.Pass + " " + Shown(progress.File) + ": " + std::to_string(done >> 20) + " of " +
      std::to_string(progress.TotalBytes >> 20) + " MiB, " + std::to_string(progress.Games) +
      " games, " + std::to_string(static_cast<uint64_t>(rate)) + " games/s";
  // Scales the elapsed time by the bytes left over the bytes done: 10 seconds for 200 of 800 bytes
  // leaves "0:30". The tests prevent a division by zero and an unsigned wrap when more bytes were
  // read than the total announced.
  if (done > 0 && progress.TotalBytes > done && seconds > 0.5)
    line += ", " + Duration(seconds * double(progress.TotalBytes - done) / double(done)) + " left";
  line += "\x1b[K";
  WriteErrorNow(line);
}

void FinishProgressFile(TProgress& progress) {
  // Taking the count and zeroing it is one atomic step, so bytes that another thread adds
  // meanwhile are not lost.
  progress.DoneBefore += progress.FileBytes.exchange(0, std::memory_order_relaxed);
}

void ClearProgress(TProgress& progress) {
  if (progress.On && progress.Drawn) WriteErrorNow("\r\x1b[K");
  progress.Drawn = false;
}

void EndProgress(TProgress& progress) { ClearProgress(progress); }

}  // namespace wthorize
