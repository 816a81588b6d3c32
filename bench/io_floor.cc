// io_floor [--blocks] [--once] [--threads N] RECORDS: the input and output work of a conversion
// run and nothing else.
//
// Reads every "*.ggf" of the working directory (letter case ignored, in directory order) twice,
// in 1 MiB blocks with read(2), as a run of two passes does (--once: once, as the converter
// reads them now; --threads N: by N threads at once, each reading 8 MiB pieces of the files by
// offset with pread(2), the first pass before the second); then creates "io_floor.wtb"
// holding a 16-byte header and RECORDS 68-byte records. By default every record is one
// write(2), as the converter has written its complete games; with --blocks the records are
// gathered and written in 1 MiB blocks, the least output work of the two-pass design (the block
// floor). No byte is looked at and no game is replayed, so no conversion of the same files can
// take less time. Prints the bytes read and written and the number of writes.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "io_floor: %s: %s\n", message.c_str(), std::strerror(errno));
  std::exit(2);
}

bool MatchesGgf(std::string_view name) {
  constexpr std::string_view Suffix = ".ggf";
  if (name.size() < Suffix.size()) return false;
  for (size_t i = 0; i < Suffix.size(); ++i) {
    char c = name[name.size() - Suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != Suffix[i]) return false;
  }
  return true;
}

std::vector<std::string> GgfFiles() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (!directory) Fail("cannot list the working directory");
  while (const dirent* entry = readdir(directory))
    if (MatchesGgf(entry->d_name)) names.emplace_back(entry->d_name);
  closedir(directory);
  return names;
}

uint64_t ReadFile(const std::string& name, char* block, size_t capacity) {
  const int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) Fail("cannot open " + name);
  uint64_t total = 0;
  for (;;) {
    const ssize_t n = read(fd, block, capacity);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read " + name);
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
  }
  if (close(fd) != 0) Fail("cannot close " + name);
  return total;
}

// Every file read once by `threads` threads, piece by piece by offset.
uint64_t ReadFilesOnThreads(const std::vector<std::string>& names, unsigned threads) {
  constexpr off_t Piece = off_t{8} << 20;
  struct TPiece {
    int Fd;
    off_t Offset;
  };
  std::vector<int> fds;
  std::vector<TPiece> pieces;
  for (const std::string& name : names) {
    const int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) Fail("cannot open " + name);
    const off_t size = lseek(fd, 0, SEEK_END);
    for (off_t at = 0; at < size; at += Piece) pieces.push_back({fd, at});
    fds.push_back(fd);
  }
  std::atomic<size_t> next = 0;
  std::atomic<uint64_t> total = 0;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      std::unique_ptr<char[]> block(new char[1 << 20]);
      for (size_t k; (k = next.fetch_add(1)) < pieces.size();) {
        for (off_t at = pieces[k].Offset, end = at + Piece; at < end;) {
          const ssize_t n = pread(pieces[k].Fd, block.get(), 1 << 20, at);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) Fail("cannot read a file");
          if (n == 0) break;
          total += static_cast<uint64_t>(n);
          at += n;
        }
      }
    });
  for (std::thread& worker : workers) worker.join();
  for (const int fd : fds)
    if (close(fd) != 0) Fail("cannot close a file");
  return total;
}

void WriteBlock(int fd, const void* data, size_t size) {
  if (write(fd, data, size) != static_cast<ssize_t>(size)) Fail("cannot write io_floor.wtb");
}

}  // namespace

int main(int argc, char** argv) {
  bool blocks = false, once = false;
  unsigned threads = 0;
  int arg = 1;
  for (; arg < argc - 1; ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--blocks") {
      blocks = true;
    } else if (option == "--once") {
      once = true;
    } else if (option == "--threads" && arg + 1 < argc - 1) {
      threads = static_cast<unsigned>(std::atoi(argv[++arg]));
    } else {
      break;
    }
  }
  const char* count = argv[argc - 1];
  char* end = nullptr;
  const long long records = arg == argc - 1 ? std::strtoll(count, &end, 10) : -1;
  if (records < 0 || end == count || *end != '\0') {
    std::fprintf(stderr, "usage: io_floor [--blocks] [--once] [--threads N] RECORDS\n");
    return 2;
  }
  constexpr size_t BlockSize = 1 << 20;
  constexpr size_t HeaderSize = 16, RecordSize = 68;
  std::unique_ptr<char[]> block(new char[BlockSize]);
  uint64_t bytesRead = 0;
  const std::vector<std::string> names = GgfFiles();
  auto readAll = [&] {
    if (threads > 0) {
      bytesRead += ReadFilesOnThreads(names, threads);
      return;
    }
    for (const std::string& name : names) bytesRead += ReadFile(name, block.get(), BlockSize);
  };
  readAll();
  const int fd = open("io_floor.wtb", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("cannot create io_floor.wtb");
  long long writes = 0;
  unsigned char header[HeaderSize] = {};
  unsigned char record[RecordSize] = {};
  std::vector<unsigned char> output;  // the records not yet written, with --blocks
  if (blocks) {
    output.reserve(BlockSize);
    output.insert(output.end(), header, header + HeaderSize);
  } else {
    WriteBlock(fd, header, sizeof header);
    ++writes;
  }
  if (!once) readAll();
  for (long long i = 0; i < records; ++i) {
    record[0] = static_cast<unsigned char>(i);
    if (!blocks) {
      WriteBlock(fd, record, sizeof record);
      ++writes;
      continue;
    }
    if (output.size() + RecordSize > BlockSize) {
      WriteBlock(fd, output.data(), output.size());
      ++writes;
      output.clear();
    }
    output.insert(output.end(), record, record + RecordSize);
  }
  if (!output.empty()) {
    WriteBlock(fd, output.data(), output.size());
    ++writes;
  }
  if (close(fd) != 0) Fail("cannot close io_floor.wtb");
  std::printf(
      "read %llu bytes from %zu files, wrote %llu bytes in %lld writes\n",
      static_cast<unsigned long long>(bytesRead), names.size(),
      static_cast<unsigned long long>(HeaderSize + RecordSize * static_cast<uint64_t>(records)),
      writes);
  return 0;
}
