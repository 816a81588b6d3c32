/*
 * Wraps POSIX files in owning types and turns each failed write, read or close of the run into a
 * report that names the operation and the file. Output goes straight to the descriptor, through
 * the Pending buffer, or into a string when Memory is set. A replacement passes through fixed
 * stages: create the temporary file, write, commit, then sync the directory. Fd at -1 and an empty
 * Temporary mean that there is nothing left to clean up, and the destructors rely on both.
 */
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
  // The -1 makes a second call do nothing, so a number the system has since given to another file
  // is not closed.
  fd = -1;
}

// An uncommitted replacement leaves nothing behind.
void AbandonOutput(TOutputFile& file) noexcept {
  Abandon(file.Fd);
  // After a commit Temporary is empty, so the renamed file is not touched here.
  if (!file.Temporary.empty()) unlink(file.Temporary.c_str());
  file.Temporary.clear();
}

// Opens `path` for writing: created or truncated, or when `exclusive`, created anew (the caller
// removed what stood there) without following a link planted under the name.
int OpenForWriting(const std::string& path, bool exclusive) {
  // Opened without blocking, so that a FIFO of that name without a reader fails instead of
  // hanging the run; the writes themselves block as usual.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    // The close may change errno, which the caller reads to report the first failure.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The final target of `name` when it is a symbolic link (a link to a link is followed to its
// end; a dangling link names the file it would create), else `name` itself.
std::string ResolveLinks(const std::string& name) {
  std::string path = name;
  // The limit ends a circle of links; the path reached by then is returned as it stands.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    // readlink adds no terminating zero, so its result is the only measure of the length.
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the directory of the link: "out/a" pointing to "b" gives
    // "out/b". An absolute target, or a link named without a slash, gives the target alone.
    const size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target
                                                               : path.substr(0, slash + 1) + target;
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  // "a" gives ".", "/a" gives "/" and "out/a" gives "out".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void WriteAll(TOutputFile& file, const char* data, size_t size, std::string_view where) {
  ssize_t n;
  // Only a write interrupted before it stored anything is repeated; a partial one is not continued
  // but fails below.
  do n = write(file.Fd, data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    // Saved before the report text is built, since the calls that build it may change errno.
    const int error = errno;
    FailIo(FileAction(where, "writing", file.Name), error);
  }
  if (static_cast<size_t>(n) != size) FailIo(FileAction(where, "writing", file.Name), ENOSPC);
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

// With "ScanGgfFile" and "opening" the text is "ScanGgfFile while opening " followed by the name
// as Quoted gives it.
std::string FileAction(std::string_view where, std::string_view verb, std::string_view name) {
  std::string text(where);
  text += " while ";
  text += verb;
  text += ' ';
  text += Quoted(name);
  return text;
}

// Fd and Temporary are exchanged for empty values because the destructor of `other` acts on both:
// it would otherwise close the descriptor and delete the temporary file that now belong here.
TOutputFile::TOutputFile(TOutputFile&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)),
      Name(std::move(other.Name)),
      Memory(other.Memory),
      Pending(std::move(other.Pending)),
      Temporary(std::exchange(other.Temporary, {})),
      Target(std::move(other.Target)) {}

TOutputFile& TOutputFile::operator=(TOutputFile&& other) noexcept {
  if (this != &other) {
    // What this object still held is given up first, an uncommitted replacement included; without
    // the self-test an assignment to itself would destroy its own file.
    AbandonOutput(*this);
    Fd = std::exchange(other.Fd, -1);
    Name = std::move(other.Name);
    Memory = other.Memory;
    Pending = std::move(other.Pending);
    Temporary = std::exchange(other.Temporary, {});
    Target = std::move(other.Target);
  }
  return *this;
}

TOutputFile::~TOutputFile() { AbandonOutput(*this); }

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
  file.Fd = OpenForWriting(file.Name, false);
  if (file.Fd < 0) {
    const int error = errno;
    FailIo(FileAction(where, "creating", name), error);
  }
  return file;
}

std::string TemporaryNameOf(std::string_view name) { return std::string(name) + ".tmp"; }

TOutputFile CreateReplacement(std::string_view name, std::string_view where) {
  const std::string target = ResolveLinks(std::string(name));
  struct stat info;
  // A target that does not exist fails the stat and goes on below as a new replacement.
  if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return CreateOutputFile(name, where);
  TOutputFile file;
  file.Name = std::string(name);
  file.Target = target;
  const std::string temporary = TemporaryNameOf(target);
  // What a killed run left under the temporary name is replaced; so is anything planted there.
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
    const int error = errno;
    FailIo(FileAction(where, "creating", name), error);
  }
  file.Fd = OpenForWriting(temporary, true);
  if (file.Fd < 0) {
    const int error = errno;
    FailIo(FileAction(where, "creating", name), error);
  }
  // Set only once the file exists, so a failed creation leaves the destructor nothing to delete.
  file.Temporary = temporary;
  // The replacement keeps the access rights the user gave the file it replaces.
  if (stat(target.c_str(), &info) == 0) fchmod(file.Fd, info.st_mode & 07777);
  return file;
}

void CommitReplacement(TOutputFile& file, std::string_view where) {
  if (file.Memory) return;
  FlushOutputFile(file, where);
  if (file.Temporary.empty()) {
    CloseOutputFile(file, where);
    return;
  }
  // The sync comes before the rename, or a crash could leave the target's name on a file whose
  // bytes had not reached the disk.
  if (fsync(file.Fd) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "writing", file.Name), error);
  }
  // Fd is given up before the close, so the destructor does not close the same number again when
  // this close is reported as failed.
  const int fd = std::exchange(file.Fd, -1);
  if (close(fd) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "closing", file.Name), error);
  }
  if (rename(file.Temporary.c_str(), file.Target.c_str()) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "replacing", file.Name), error);
  }
  // Up to here a failure leaves Temporary set and the destructor deletes the file; after the
  // rename that name no longer belongs to this output.
  file.Temporary.clear();
}

void SyncReplacementDirectory(const TOutputFile& file, std::string_view where) {
  // Target is empty for a file written in place, which had no rename to make durable.
  if (file.Memory || file.Target.empty()) return;
  const int fd = open(DirectoryOf(file.Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // File systems that cannot sync a directory say so with EINVAL; the rename stands all the same.
  if (fd >= 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int error = errno;
    close(fd);
    FailIo(FileAction(where, "replacing", file.Name), error);
  }
  if (fd >= 0) close(fd);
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
  // This goes past Pending: blocks gathered earlier by AppendBlock would land after this one
  // unless they are flushed first.
  WriteAll(file, static_cast<const char*>(data), size, where);
}

void AppendBlock(TOutputFile& file, const void* data, size_t size, std::string_view where) {
  if (file.Memory) {
    file.Memory->append(static_cast<const char*>(data), size);
    return;
  }
  if (file.Pending.capacity() < OutputBlockSize) file.Pending.reserve(OutputBlockSize);
  file.Pending.append(static_cast<const char*>(data), size);
  // The block that crosses the limit is not split: 1,000,000 bytes pending and 100,000 more exceed
  // 1,048,576, and all 1,100,000 go out in one write.
  if (file.Pending.size() >= OutputBlockSize) FlushOutputFile(file, where);
}

void FlushOutputFile(TOutputFile& file, std::string_view where) {
  if (file.Pending.empty()) return;
  // Cleared first: after a failed write nothing of it is tried again by a later flush.
  std::string pending;
  pending.swap(file.Pending);
  WriteAll(file, pending.data(), pending.size(), where);
  pending.clear();
  // Swapping the emptied string back keeps its capacity, so AppendBlock need not reserve again.
  file.Pending.swap(pending);
}

void WriteBlockAt(TOutputFile& file, uint64_t offset, const void* data, size_t size,
                  std::string_view where) {
  if (file.Memory) {
    // The string grows to hold the block: 10 bytes with 4 written at offset 8 become 12.
    if (file.Memory->size() < offset + size) file.Memory->resize(offset + size);
    std::memcpy(file.Memory->data() + offset, data, size);
    return;
  }
  ssize_t n;
  // pwrite leaves the file position alone, so later writes carry on where the last ordinary one
  // ended.
  do n = pwrite(file.Fd, data, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    FailIo(FileAction(where, "writing", file.Name), error);
  }
  if (static_cast<size_t>(n) != size) FailIo(FileAction(where, "writing", file.Name), ENOSPC);
}

void CloseOutputFile(TOutputFile& file, std::string_view where) {
  // A file already closed has Fd at -1, so a second call does nothing.
  if (file.Memory || file.Fd < 0) return;
  FlushOutputFile(file, where);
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
  // O_NOCTTY keeps a terminal opened under this name from becoming the controlling terminal of the
  // process.
  file.Fd = open(file.Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.Fd < 0) {
    const int error = errno;
    FailIo(FileAction(where, "opening", name), error);
  }
  struct stat info;
  // Asked of the open descriptor, not the name, so the answer holds for the very file that will be
  // read. The destructor closes it when a check fails.
  if (fstat(file.Fd, &info) != 0) {
    const int error = errno;
    FailIo(FileAction(where, "opening", name), error);
  }
  if (!S_ISREG(info.st_mode)) FailIo(FileAction(where, "opening", name), KindOfEntry(info.st_mode));
  return file;
}

size_t ReadBlock(TInputFile& file, char* buffer, size_t capacity, std::string_view where) {
  ssize_t n;
  // A result below `capacity` is not yet the end; callers go on until they get 0.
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
