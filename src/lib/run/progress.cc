/*
 * Keeps the figures of a run's progress line and draws it in place on standard error. The
 * functions share one TProgress owned by the caller: the run is started first, then each pass, and
 * ticks during the reading redraw the line from what the counters hold at that moment. A finished
 * input moves its bytes from the live counter to the pass's sum, so the bytes shown carry on into
 * the next input.
 */
#include "run/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "io/console.h"
#include "io/shown.h"

namespace wthorize {

namespace {

// Rounds to the nearest second before choosing the form, so 3599.6 becomes 1:00:00 and not 60:00;
// 75 gives 1:15.
std::string Duration(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

constexpr size_t ShortestName = 24;  // a name cut shorter than this gives up the rate first

}  // namespace

namespace {

// Whether `c` continues a UTF-8 sequence: a cut just before it would leave half a character,
// which a terminal shows as two replacement marks.
bool ContinuesCharacter(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

// Above a width of 3 the head gets the odd byte: 20 bytes in a width of 10 keep 4 before the dots
// and 3 after. A smaller width has no space for dots and keeps the head alone.
std::string CutInTheMiddle(std::string_view text, size_t width) {
  if (text.size() <= width) return std::string(text);
  size_t head = width <= 3 ? width : (width - 3 + 1) / 2;
  size_t from = width <= 3 ? text.size() : text.size() - (width - 3 - head);
  // A UTF-8 character has at most three bytes after its first.
  for (int i = 0; i < 3 && head > 0 && ContinuesCharacter(text[head]); ++i) --head;
  for (int i = 0; i < 3 && from < text.size() && ContinuesCharacter(text[from]); ++i) ++from;
  if (width <= 3) return std::string(text.substr(0, head));
  return std::string(text.substr(0, head)) + "..." + std::string(text.substr(from));
}

size_t TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string ProgressText(const TProgress& progress, double seconds, double passSeconds,
                         size_t columns) {
  const uint64_t done = progress.DoneBefore + progress.FileBytes.load(std::memory_order_relaxed);
  const uint64_t total = progress.TotalBytes;
  const double whole = double(total) * std::max(1u, progress.Passes);
  // With 100 bytes, two passes and half of the second read, this is (100 + 50) / 200 = 0.75.
  // Capping the bytes at the total keeps a pass from claiming the next one's share; a total of
  // zero gives 0.
  double part =
      whole > 0 ? (double(total) * progress.PassIndex + double(std::min(done, total))) / whole : 0;
  part = std::clamp(part, 0.0, 1.0);
  // The reading runs ahead of the solving by the solving window.
  if (progress.Solving && progress.PositionsAdded > 0)
    part *= double(progress.PositionsDone) / double(progress.PositionsAdded);
  const double rate = passSeconds > 0 ? double(progress.Games) / passSeconds : 0;
  std::string figures = ": " + std::to_string(done >> 20) + " of " +
                        std::to_string(total >> 20) + " MiB " +
                        std::to_string(static_cast<int>(part * 100)) + "%, " +
                        std::to_string(progress.Games) + " games";
  std::string speed = ", " + std::to_string(static_cast<uint64_t>(rate)) + " games/s";
  if (progress.Solving) {
    const double solveSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.SolveStart)
            .count();
    const double solved =
        solveSeconds > 0 ? double(progress.PositionsSolved) / solveSeconds : 0;
    figures = ": " + std::to_string(static_cast<int>(part * 100)) + "%, " +
              std::to_string(progress.PositionsDone) + " positions, " +
              std::to_string(progress.PositionsSolved) + " solved";
    speed = ", " + std::to_string(static_cast<uint64_t>(solved)) + " positions/s";
  }
  // Assumes the average speed so far: 60 seconds at a quarter done leave 60 * 0.75 / 0.25 = 180,
  // shown as 3:00.
  const std::string left = part > 0 && part < 1 && seconds > 0.5
                               ? ", " + Duration(seconds * (1 - part) / part) + " left"
                               : "";
  const size_t room = columns > 1 ? columns - 1 : 0;
  const std::string name = Shown(progress.File);
  const std::string head = progress.Pass + " ";
  // The parts in the order they are given up: the time left, then the rate.
  const size_t shortest = std::min(name.size(), ShortestName);
  std::string rest = figures + speed + left;
  if (head.size() + shortest + rest.size() > room) rest = figures + speed;
  if (head.size() + shortest + rest.size() > room) rest = figures;
  // Compared before subtracting, as the unsigned difference would wrap around when the figures
  // alone overfill the line.
  const size_t nameRoom = room > head.size() + rest.size() ? room - head.size() - rest.size() : 0;
  std::string text = head + CutInTheMiddle(name, nameRoom) + rest;
  if (text.size() > room) text.resize(room);
  return text;
}

void StartProgress(TProgress& progress, uint64_t totalBytes, unsigned passes) {
  progress.TotalBytes = totalBytes;
  progress.Passes = std::max(1u, passes);
  progress.Start = progress.PassStart = progress.LastDrawn = std::chrono::steady_clock::now();
}

void StartProgressLine(TProgress& progress, uint64_t totalBytes) {
  progress.On = true;
  StartProgress(progress, totalBytes, 1);
}

// Start and TotalBytes stay, since the part done and the time left span all passes.
void StartProgressPass(TProgress& progress, std::string_view name, unsigned index) {
  progress.Pass = std::string(name);
  progress.PassIndex = index;
  progress.DoneBefore = 0;
  progress.FileBytes.store(0, std::memory_order_relaxed);
  progress.Games = 0;
  progress.PassStart = std::chrono::steady_clock::now();
}

void TickProgress(TProgress& progress) {
  if (!progress.On) return;
  const auto now = std::chrono::steady_clock::now();
  // The wait applies while a line stands; after a clearing the next tick draws at once.
  if (progress.Drawn && now - progress.LastDrawn < std::chrono::milliseconds(100)) return;
  progress.LastDrawn = now;
  progress.Drawn = true;
  const double seconds = std::chrono::duration<double>(now - progress.Start).count();
  const double passSeconds = std::chrono::duration<double>(now - progress.PassStart).count();
  WriteErrorNow("\r" +
                ProgressText(progress, seconds, passSeconds, TerminalColumns(STDERR_FILENO)) +
                "\x1b[K");
}

// Taking and zeroing the counter in one step loses no bytes that another thread adds in between.
void FinishProgressFile(TProgress& progress) {
  progress.DoneBefore += progress.FileBytes.exchange(0, std::memory_order_relaxed);
}

void ClearProgress(TProgress& progress) {
  if (progress.On && progress.Drawn) WriteErrorNow("\r\x1b[K");
  progress.Drawn = false;
}

}  // namespace wthorize
