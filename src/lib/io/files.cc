#include "io/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/stop_request.h"

namespace wthorize {

namespace {

// Opens `path` for writing: created or truncated, or when `exclusive`, created anew (the caller
// removed what stood there) without following a link planted under the name.
int OpenForWriting(const std::string& path, bool exclusive) {
  // Opened without blocking, so that a FIFO of that name without a reader fails instead of
  // hanging the run; the writes themselves block as usual.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
  // A replacement stays private to its owner until it is committed.
  const int fd = open(path.c_str(), flags, exclusive ? 0600 : 0666);
  if (fd < 0) return -1;
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Whether the link `path` (`info` its lstat) is one the kernel would not follow for this
// user under fs.protected_symlinks: in a sticky directory that everyone may write (/tmp), a
// link of another user than this one or the directory's owner. Resolved by hand, the link would
// lead a run in such a directory to replace any file that its owner chose.
bool IsProtectedLink(const std::string& path, const struct stat& info) {
  struct stat directory;
  if (stat(DirectoryOf(path).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
  return shared && info.st_uid != geteuid() && info.st_uid != directory.st_uid;
}

// The final target of `name` when it is a symbolic link (a link to a link is followed to its
// end; a dangling link names the file it would create), else `name` itself. A link that leads
// round in a loop, or one not to be followed (IsProtectedLink), is where it stops.
std::string ResolveLinks(const std::string& name) {
  std::string path = name;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (IsProtectedLink(path, info)) return path;
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target
                                                               : path.substr(0, slash + 1) + target;
  }
  return path;
}

// Six letters or digits from the system's random source (the clock and the process id where
// it has none to give): the part of a temporary name no other run picks.
std::string RandomLetters() {
  constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    uint64_t mixed =
        static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(mixed >>= 8);
  }
  std::string letters;
  for (const unsigned char byte : bytes) letters += Letters[byte % Letters.size()];
  return letters;
}

// One write(2) of all `size` bytes: a short write counts as a full disk, since a regular file
// takes a whole block or reports why not.
void WriteOnce(const TOutputFile& file, const char* data, size_t size, std::string_view where) {
  ssize_t n;
  do n = write(file.Descriptor(), data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0) FailFileCall(where, "writing", file.Name());
  if (static_cast<size_t>(n) != size) FailFile(where, "writing", file.Name(), ENOSPC);
}

std::string_view KindOfEntry(mode_t mode) {
  if (S_ISDIR(mode)) return "Not a regular file: it is a directory";
  if (S_ISFIFO(mode)) return "Not a regular file: it is a FIFO";
  if (S_ISCHR(mode)) return "Not a regular file: it is a character device";
  if (S_ISBLK(mode)) return "Not a regular file: it is a block device";
  if (S_ISSOCK(mode)) return "Not a regular file: it is a socket";
  return "Not a regular file";
}

// An input that cannot be opened, marked as such (RunFailure::NotOpened): a run that passes
// over it says that it could not be opened, not that the rest of it was passed over.
[[noreturn]] void FailOpeningCall(std::string_view where, std::string_view name) {
  const int error = errno;
  RunFailure failure = FileFailure(where, "opening", name, error);
  failure.NotOpened = true;
  throw failure;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

TOutputFile::TOutputFile(TOutputFile&& other) noexcept
    : TByteSink(std::move(other)),
      Fd(std::move(other.Fd)),
      Name_(std::move(other.Name_)),
      Temporary_(std::exchange(other.Temporary_, {})),
      Target_(std::move(other.Target_)),
      Where_(std::move(other.Where_)),
      Written_(other.Written_),
      WrittenBack_(other.WrittenBack_) {}

TOutputFile& TOutputFile::operator=(TOutputFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    TByteSink::operator=(std::move(other));
    Fd = std::move(other.Fd);
    Name_ = std::move(other.Name_);
    Temporary_ = std::exchange(other.Temporary_, {});
    Target_ = std::move(other.Target_);
    Where_ = std::move(other.Where_);
    Written_ = other.Written_;
    WrittenBack_ = other.WrittenBack_;
  }
  return *this;
}

TOutputFile::~TOutputFile() { Abandon(); }

void TOutputFile::Abandon() noexcept {
  Fd.Reset();
  if (!Temporary_.empty()) unlink(Temporary_.c_str());
  Temporary_.clear();
}

TOutputFile CreateOutputFile(std::string_view name, std::string_view where) {
  TOutputFile file;
  file.Name_ = std::string(name);
  file.Fd.Reset(OpenForWriting(file.Name_, false));
  if (!file.Fd.IsOpen()) FailFileCall(where, "creating", name);
  return file;
}

TOutputFile AdoptOutputFile(TUniqueFd fd, std::string_view name) {
  TOutputFile file;
  file.Fd = std::move(fd);
  file.Name_ = std::string(name);
  return file;
}

std::string ReplacedFileOf(std::string_view name) { return ResolveLinks(std::string(name)); }

bool IsWrittenInPlace(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

TOutputFile CreateReplacement(std::string_view name, std::string_view where) {
  const std::string target = ResolveLinks(std::string(name));
  // Links that lead round in a loop name no file: renaming over the last one would put the
  // output in the place of a link of the loop. Nor is another user's link in /tmp followed.
  if (struct stat info; lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    FailFile(where, "creating", name, IsProtectedLink(target, info) ? EACCES : ELOOP);
  if (IsWrittenInPlace(target)) {
    TOutputFile file = CreateOutputFile(name, where);
    file.Where_ = std::string(where);
    return file;
  }
  TOutputFile file;
  file.Name_ = std::string(name);
  file.Target_ = target;
  file.Where_ = std::string(where);
  // A name of its own for every run: two runs never write into, or remove, each other's file.
  // The target's name gives up its end where the added part would make it longer than a
  // directory takes.
  std::string stem = target;
  const size_t slash = target.rfind('/');
  const size_t base = slash == std::string::npos ? target.size() : target.size() - slash - 1;
  const size_t added = 7 + TemporarySuffix.size();
  if (base + added > NAME_MAX) stem.resize(stem.size() - (base + added - NAME_MAX));
  for (int attempt = 0; !file.Fd.IsOpen(); ++attempt) {
    std::string temporary = stem + "." + RandomLetters() + std::string(TemporarySuffix);
    file.Fd.Reset(OpenForWriting(temporary, true));
    if (file.Fd.IsOpen()) {
      file.Temporary_ = std::move(temporary);
    } else if (errno != EEXIST || attempt == 100) {
      FailFileCall(where, "creating", name);
    }
  }
  return file;
}

void TOutputFile::WriteOut(const char* data, size_t size, std::string_view where) {
  WriteOnce(*this, data, size, where);
  Written_ += size;
  // A replacement is synced before it is committed. Its blocks are handed to the disk as they
  // are written, so that the sync at the end waits for the last of them only, not for the whole
  // file (72 ms of a 0.35 s run for 1M games). Only a hint: a failure shows in that sync.
  if (!Temporary_.empty() && Written_ - WrittenBack_ >= WritebackBytes) {
    (void)sync_file_range(Fd.Get(), static_cast<off_t>(WrittenBack_),
                          static_cast<off_t>(Written_ - WrittenBack_), SYNC_FILE_RANGE_WRITE);
    WrittenBack_ = Written_;
  }
}

void TOutputFile::WriteOutAt(uint64_t offset, const char* data, size_t size,
                             std::string_view where) {
  ssize_t n;
  do n = pwrite(Fd.Get(), data, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) FailFileCall(where, "writing", Name_);
  if (static_cast<size_t>(n) != size) FailFile(where, "writing", Name_, ENOSPC);
}

void CloseOutputFile(TOutputFile& file, std::string_view where) {
  if (!file.Fd.IsOpen()) return;
  file.Flush(where);
  if (file.Fd.Close() != 0) FailFileCall(where, "closing", file.Name_);
}

TInputFile OpenInputFile(std::string_view name, std::string_view where) {
  TInputFile file;
  file.Name_ = std::string(name);
  file.Fd.Reset(open(file.Name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.Fd.IsOpen()) FailOpeningCall(where, name);
  struct stat info;
  if (fstat(file.Fd.Get(), &info) != 0) FailOpeningCall(where, name);
  if (!S_ISREG(info.st_mode)) {
    RunFailure failure(FailureKind::InputOutput, FileAction(where, "opening", name),
                       std::string(KindOfEntry(info.st_mode)));
    failure.NotOpened = true;
    throw failure;
  }
  file.Size = file.Unread = static_cast<uint64_t>(info.st_size);
  return file;
}

size_t ReadBlock(TInputFile& file, char* buffer, size_t capacity, std::string_view where) {
  ThrowIfStopped();
  capacity = static_cast<size_t>(std::min<uint64_t>(capacity, file.Unread));
  if (capacity == 0) return 0;
  ssize_t n;
  do n = read(file.Fd.Get(), buffer, capacity);
  while (n < 0 && errno == EINTR);
  if (n < 0) FailFileCall(where, "reading", file.Name_);
  file.Unread -= static_cast<uint64_t>(n);
  return static_cast<size_t>(n);
}

void CloseInputFile(TInputFile& file, std::string_view where) {
  if (file.Fd.Close() != 0) FailFileCall(where, "closing", file.Name_);
}

void TInputFile::Rewind(std::string_view where) {
  if (lseek(Fd.Get(), 0, SEEK_SET) != 0) FailIo(where, errno);
  Unread = Size;
}

}  // namespace wthorize
