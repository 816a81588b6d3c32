#include "io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "io/failure.h"

namespace wthorize {

namespace {

// Closes without reporting: for a file given up while another failure unwinds the run.
void Abandon(int& fd) noexcept {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::string_view KindOfEntry(mode_t mode) {
  if (S_ISDIR(mode)) return "Not a regular file: it is a directory";
  if (S_ISFIFO(mode)) return "Not a regular file: it is a FIFO";
  if (S_ISCHR(mode)) return "Not a regular file: it is a character device";
  if (S_ISBLK(mode)) return "Not a regular file: it is a block device";
  if (S_ISSOCK(mode)) return "Not a regular file: it is a socket";
  return "Not a regular file";
}

}  // namespace

std::string FileAction(std::string_view where, std::string_view verb, std::string_view name) {
  std::string text(where);
  text += " while ";
  text += verb;
  text += ' ';
  text += Quoted(name);
  return text;
}

TOutputFile::TOutputFile(TOutputFile&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), Name(std::move(other.Name)), Memory(other.Memory) {}

TOutputFile& TOutputFile::operator=(TOutputFile&& other) noexcept {
  if (this != &other) {
    Abandon(Fd);
    Fd = std::exchange(other.Fd, -1);
    Name = std::move(other.Name);
    Memory = other.Memory;
  }
  return *this;
}

TOutputFile::~TOutputFile() { Abandon(Fd); }

TInputFile::TInputFile(TInputFile&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), Name(std::move(other.Name)) {}

TInputFile& TInputFile::operator=(TInputFile&& other) noexcept {
  if (this != &other) {
    Abandon(Fd);
    Fd = std::exchange(other.Fd, -1);
    Name = std::move(other.Name);
  }
  return *this;
}

TInputFile::~TInputFile() { Abandon(Fd); }

TOutputFile CreateOutputFile(std::string_view name, std::string_view where) {
  TOutputFile file;
  file.Name = std::string(name);
  // Opened without blocking, so that a FIFO of that name without a reader fails instead of
  // hanging the run; the writes themselves block as usual.
  file.Fd = open(file.Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (file.Fd < 0) {
    const int error = errno;
    FailIo(FileAction(where, "creating", name), error);
  }
  const int flags = fcntl(file.Fd, F_GETFL);
  if (flags < 0 || fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    FailIo(FileAction(where, "creating", name), error);
  }
  return file;
}

TOutputFile MemoryOutputFile(std::string* memory) {
  TOutputFile file;
  file.Name = "(memory)";
  file.Memory = memory;
  return file;
}

void WriteBlock(TOutputFile& file, const void* data, size_t size, std::string_view where) {
  if (file.Memory) {
    file.Memory->append(static_cast<const char*>(data), size);
    return;
  }
  ssize_t n;
  do n = write(file.Fd, data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    FailIo(FileAction(where, "writing", file.Name), error);
  }
  if (static_cast<size_t>(n) != size) FailIo(FileAction(where, "writing", file.Name), ENOSPC);
}

void WriteBlockAt(TOutputFile& file, uint64_t offset, const void* data, size_t size,
                  std::string_view where) {
  if (file.Memory) {
    if (file.Memory->size() < offset + size) file.Memory->resize(offset + size);
    std::memcpy(file.Memory->data() + offset, data, size);
    return;
  }
  ssize_t n;
  do n = pwrite(file.Fd, data, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    FailIo(FileAction(where, "writing", file.Name), error);
  }
  if (static_cast<size_t>(n) != size) FailIo(FileAction(where, "writing", file.Name), ENOSPC);
}

void CloseOutputFile(TOutputFile& file, std::string_view where) {
  if (file.Memory || file.Fd < 0) return;
  int fd = file.Fd;
  file.Fd = -1;
  if (close(fd) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "closing", file.Name), error);
  }
}

TInputFile OpenInputFile(std::string_view name, std::string_view where) {
  TInputFile file;
  file.Name = std::string(name);
  file.Fd = open(file.Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.Fd < 0) {
    const int error = errno;
    FailIo(FileAction(where, "opening", name), error);
  }
  struct stat info;
  if (fstat(file.Fd, &info) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "opening", name), error);
  }
  if (!S_ISREG(info.st_mode)) FailIo(FileAction(where, "opening", name), KindOfEntry(info.st_mode));
  return file;
}

size_t ReadBlock(TInputFile& file, char* buffer, size_t capacity, std::string_view where) {
  ssize_t n;
  do n = read(file.Fd, buffer, capacity);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    FailIo(FileAction(where, "reading", file.Name), error);
  }
  return static_cast<size_t>(n);
}

void CloseInputFile(TInputFile& file, std::string_view where) {
  int fd = file.Fd;
  file.Fd = -1;
  if (fd >= 0 && close(fd) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "closing", file.Name), error);
  }
}

}  // namespace wthorize
