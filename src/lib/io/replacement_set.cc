#include "io/replacement_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "io/failure.h"
#include "io/stop_request.h"
#include "io/unique_fd.h"

namespace wthorize {

namespace {

constexpr std::string_view JournalStart = "wthorize commit journal 1\n";
constexpr std::string_view JournalEnd = "end\n";

// One pair of the journal: the new file under its temporary name, and the file it replaces.
struct TJournalEntry {
  std::string Temporary;
  std::string Target;
  dev_t Device = 0;  // the new file's identity, so that the next run knows where it stands
  ino_t Inode = 0;
};

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` from the root: the journal must name the same files for a run started elsewhere.
// The directory part is resolved (links, "..") where it exists.
std::string AbsolutePathOf(const std::string& path) {
  struct TFree {
    void operator()(char* text) const noexcept { std::free(text); }
  };
  const std::unique_ptr<char, TFree> directory(realpath(DirectoryOf(path).c_str(), nullptr));
  if (directory) {
    const std::string root = directory.get();
    return (root == "/" ? "" : root) + "/" + BaseNameOf(path);
  }
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!getcwd(cwd.data(), cwd.size())) return path;
  return std::string(cwd.c_str()) + "/" + path;
}

bool SameFile(const struct stat& info, dev_t device, ino_t inode) {
  return info.st_dev == device && info.st_ino == inode;
}

// Syncs the directory `path`. File systems that cannot sync a directory say so with EINVAL
// (and a read-only one cannot have changed): the renames stand all the same.
int SyncDirectory(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  close(fd);
  return error;
}

// The mode a file created here gets: 0666 without the bits of the process's umask, read
// without changing it (umask(2) would, for a moment, for every thread).
mode_t CreationMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 0644;
}

// The replaced file's owner (where the system allows it) and mode, on the new file; a file that
// did not exist gets the mode of a file created anew.
void GiveRightsOfReplaced(TOutputFile& file) {
  struct stat old;
  if (stat(file.Target().c_str(), &old) == 0) {
    // Another owner needs privileges; without them the file stays the run's own.
    if (fchown(file.Descriptor(), old.st_uid, old.st_gid) != 0) {
    }
    if (fchmod(file.Descriptor(), old.st_mode & 07777) == 0) return;
  } else if (fchmod(file.Descriptor(), CreationMode()) == 0) {
    return;
  }
  FailFileCall(file.Where(), "replacing", file.Name());
}

std::string JournalText(const std::vector<TJournalEntry>& entries) {
  std::string text(JournalStart);
  for (const TJournalEntry& entry : entries) {
    text += std::to_string(entry.Device) + " " + std::to_string(entry.Inode) + " " +
            std::to_string(entry.Temporary.size()) + " " + std::to_string(entry.Target.size()) +
            "\n" + entry.Temporary + entry.Target + "\n";
  }
  text += JournalEnd;
  return text;
}

// The entries of a journal; false for one that is incomplete or not a journal at all, which a
// run left before any of its renames (the journal is complete and synced before the first).
bool ReadJournal(const std::string& text, std::vector<TJournalEntry>& entries) {
  if (text.rfind(JournalStart, 0) != 0) return false;
  size_t at = JournalStart.size();
  while (text.compare(at, std::string::npos, JournalEnd) != 0) {
    const size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos) return false;
    std::istringstream numbers(text.substr(at, lineEnd - at));
    unsigned long long device = 0, inode = 0;
    size_t temporaryLength = 0, targetLength = 0;
    if (!(numbers >> device >> inode >> temporaryLength >> targetLength)) return false;
    at = lineEnd + 1;
    if (temporaryLength + targetLength + 1 > text.size() - at) return false;
    TJournalEntry entry;
    entry.Temporary = text.substr(at, temporaryLength);
    entry.Target = text.substr(at + temporaryLength, targetLength);
    entry.Device = static_cast<dev_t>(device);
    entry.Inode = static_cast<ino_t>(inode);
    at += temporaryLength + targetLength;
    if (text[at++] != '\n') return false;
    entries.push_back(std::move(entry));
  }
  return true;
}

// Writes the journal and flushes it and its directory to the disk; the errno value of a
// failure, or 0.
int WriteJournal(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  const ssize_t n = write(fd, text.data(), text.size());
  int error = n < 0 ? errno : static_cast<size_t>(n) != text.size() ? ENOSPC : 0;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error) error = SyncDirectory(DirectoryOf(path));
  if (error) unlink(path.c_str());
  return error;
}

void RemoveJournal(const std::string& path) {
  // A journal that stays is only read again by the next run, which then finds nothing to do.
  if (unlink(path.c_str()) == 0) SyncDirectory(DirectoryOf(path));
}

// How one replacement took its file's place, so that it can be undone.
enum class TPlaced { No, Exchanged, Renamed, Irrevocably };

// Puts the new file in place of the old one; 0 or the errno value of the failure.
int Place(const TJournalEntry& entry, TPlaced& placed) {
  const char* from = entry.Temporary.c_str();
  const char* to = entry.Target.c_str();
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
    placed = TPlaced::Exchanged;
    return 0;
  }
  int error = errno;
  if (error == ENOENT && access(from, F_OK) == 0) {
    // No old file: the new one is renamed into place, and renamed back if need be.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
      placed = TPlaced::Renamed;
      return 0;
    }
    error = errno;
  }
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    // A file system without exchange: the old file cannot be kept for an undo. The journal
    // still lets the next run finish the commit should a later step fail.
    if (rename(from, to) == 0) {
      placed = TPlaced::Irrevocably;
      return 0;
    }
    error = errno;
  }
  return error;
}

bool Unplace(const TJournalEntry& entry, TPlaced placed) {
  const char* from = entry.Temporary.c_str();
  const char* to = entry.Target.c_str();
  switch (placed) {
    case TPlaced::No:
      return true;
    case TPlaced::Exchanged:
      return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0;
    case TPlaced::Renamed:
      return rename(to, from) == 0;
    case TPlaced::Irrevocably:
      return false;
  }
  return false;
}

// The directories of the replaced files, each once, in the order of the entries: the journal
// is written into each of them, so that a run writing into any one of them finds it.
std::vector<std::string> JournalDirectories(const std::vector<TJournalEntry>& entries) {
  std::vector<std::string> directories;
  for (const TJournalEntry& entry : entries) {
    const std::string directory = DirectoryOf(entry.Target);
    bool seen = false;
    for (const std::string& known : directories) seen = seen || known == directory;
    if (!seen) directories.push_back(directory);
  }
  return directories;
}

std::string JournalIn(const std::string& directory) { return directory + "/" + CommitJournalName; }

void RemoveJournals(const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) RemoveJournal(JournalIn(directory));
}

// Ends the commit that `entries` describe, as a killed run left it. When every new file is
// still under its temporary name or already in place, the commit is finished: the rest are
// renamed into place, and the old files under the temporary names removed. When one of them is
// in neither place (a run writing into only one of the directories removed it as a leftover,
// since a copy of the journal there was cut short), the commit is undone instead: the old files
// go back. Either way the outputs belong together again. Throws when a file cannot be moved;
// the journals then stay for another try.
void EndInterruptedCommit(const std::vector<TJournalEntry>& entries, TPreparedOutputs& prepared,
                          std::string_view where) {
  enum class TWhere { Temporary, Target, Neither };
  std::vector<TWhere> found;
  bool complete = true;
  for (const TJournalEntry& entry : entries) {
    struct stat info;
    if (lstat(entry.Temporary.c_str(), &info) == 0 && SameFile(info, entry.Device, entry.Inode))
      found.push_back(TWhere::Temporary);
    else if (lstat(entry.Target.c_str(), &info) == 0 && SameFile(info, entry.Device, entry.Inode))
      found.push_back(TWhere::Target);
    else
      found.push_back(TWhere::Neither);
    complete = complete && found.back() != TWhere::Neither;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const char* temporary = entries[i].Temporary.c_str();
    const char* target = entries[i].Target.c_str();
    int failed = 0;
    if (complete && found[i] == TWhere::Temporary) {
      if (rename(temporary, target) != 0) failed = errno;
    } else if (complete || found[i] == TWhere::Temporary) {
      unlink(temporary);  // the old file after an exchange, or a new one given up
    } else if (found[i] == TWhere::Target) {
      // Exchanged: the old file is under the temporary name; none there means there was none.
      struct stat info;
      if (lstat(temporary, &info) == 0 ? rename(temporary, target) != 0 : unlink(target) != 0)
        failed = errno;
    }
    if (failed) FailFile(where, "replacing", entries[i].Target, failed);
    (complete ? prepared.Finished : prepared.Undone).push_back(entries[i].Target);
  }
  for (const std::string& directory : JournalDirectories(entries))
    if (const int error = SyncDirectory(directory)) FailFile(where, "replacing", directory, error);
  RemoveJournals(JournalDirectories(entries));
}

// Whether `name` is the temporary file of a replacement: "NAME.xxxxxx.wthorize-tmp".
bool IsTemporaryName(std::string_view name) {
  if (name.size() < TemporarySuffix.size() + 8 ||
      name.substr(name.size() - TemporarySuffix.size()) != TemporarySuffix)
    return false;
  const std::string_view random = name.substr(name.size() - TemporarySuffix.size() - 7, 7);
  if (random.front() != '.') return false;
  for (const char c : random.substr(1))
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Removes the temporary files that killed runs left in `directory` (the caller holds its lock),
// and those of the earlier fixed names "GGS_2002.wtb.tmp" beside the run's own outputs.
void RemoveLeftovers(const std::string& directory) {
  struct TCloseDir {
    void operator()(DIR* listing) const noexcept { closedir(listing); }
  };
  const std::unique_ptr<DIR, TCloseDir> listing(opendir(directory.c_str()));
  if (!listing) return;  // nothing can be removed where nothing can be listed
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(listing.get()))
    if (IsTemporaryName(entry->d_name)) leftovers.push_back(directory + "/" + entry->d_name);
  for (const std::string& path : leftovers) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
  }
}

// Whether `temporary` is a name that CreateReplacement gives a replacement of `target`:
// "TARGET.xxxxxx.wthorize-tmp" beside it, TARGET's name cut short where it is very long.
bool IsTemporaryOf(const std::string& temporary, const std::string& target) {
  if (target.empty() || target.front() != '/' || !IsTemporaryName(temporary)) return false;
  const size_t stem = temporary.size() - 7 - TemporarySuffix.size();
  return stem > target.rfind('/') + 1 && stem <= target.size() &&
         temporary.compare(0, stem, target, 0, stem) == 0 &&
         (stem == target.size() || BaseNameOf(temporary).size() == NAME_MAX);
}

// The bytes of the journal `path` into `text`; false when there is none. Only a journal that
// this user's run wrote is ended: one planted by another user of a shared directory (or a link
// in its place) could name any file to be renamed or removed, so the run fails, touching
// nothing.
bool ReadOwnJournal(const std::string& path, std::string& text, std::string_view where) {
  TUniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  if (!fd.IsOpen() && errno == ENOENT) return false;
  if (!fd.IsOpen() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_uid != geteuid())
    throw RunFailure(FailureKind::InputOutput, FileAction(where, "reading", path),
                     "It is not a commit journal of this user",
                     path + " is not a commit journal of this user, so the commit it tells of is "
                            "not ended; nothing was changed");
  char block[4096];
  for (ssize_t n; (n = read(fd.Get(), block, sizeof block)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailFileCall(where, "reading", path);
    text.append(block, static_cast<size_t>(n));
  }
  return true;
}

[[noreturn]] void FailSameFile(std::string_view where, const std::string& name,
                               const std::string& other) {
  throw RunFailure(FailureKind::InputOutput, FileAction(where, "creating", name),
                   "It is the same file as " + Quoted(other),
                   name + " and " + other +
                       " are the same file, which cannot hold both outputs; nothing was changed");
}

// The identity an output is compared by: the file itself where it exists, else its path.
struct TOutputIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Path;
  bool InPlace = false;  // a device, FIFO, ...: shared by two outputs it is written twice
};

TOutputIdentity IdentityOf(const std::string& name) {
  TOutputIdentity identity;
  const std::string target = ReplacedFileOf(name);
  identity.Path = AbsolutePathOf(target);
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    identity.Exists = true;
    identity.Device = info.st_dev;
    identity.Inode = info.st_ino;
    identity.InPlace = !S_ISREG(info.st_mode);
  }
  return identity;
}

// The identities of the outputs `names`; throws when two of them are one file.
std::vector<TOutputIdentity> DistinctOutputs(const std::vector<std::string>& names,
                                             std::string_view where) {
  std::vector<TOutputIdentity> identities;
  for (size_t i = 0; i < names.size(); ++i) {
    identities.push_back(IdentityOf(names[i]));
    const TOutputIdentity& mine = identities.back();
    for (size_t j = 0; j < i; ++j) {
      const TOutputIdentity& other = identities[j];
      const bool same = mine.Exists && other.Exists
                            ? mine.Device == other.Device && mine.Inode == other.Inode
                            : !mine.Exists && !other.Exists && mine.Path == other.Path;
      if (!same || mine.InPlace) continue;  // /dev/null for both, say: nothing is replaced
      FailSameFile(where, names[i], names[j]);
    }
  }
  return identities;
}

// Ends the commits that the journals in the locked directories tell of. A journal may name
// directories beyond these; they are locked as well before it is ended, and their journals are
// read in turn.
void EndJournals(TPreparedOutputs& prepared, std::string_view where) {
  for (size_t d = 0; d < prepared.Lock.Directories().size(); ++d) {
    const std::string journal = JournalIn(prepared.Lock.Directories()[d]);
    std::string text;
    if (!ReadOwnJournal(journal, text, where)) continue;
    std::vector<TJournalEntry> entries;
    bool shaped = ReadJournal(text, entries);
    for (const TJournalEntry& entry : entries)
      shaped = shaped && IsTemporaryOf(entry.Temporary, entry.Target);
    if (!shaped) {
      // Cut short before any rename (the temporary files go below), or naming files that no
      // commit replaces, which are not touched.
      RemoveJournal(journal);
      continue;
    }
    for (const TJournalEntry& entry : entries)
      prepared.Lock.Add(DirectoryOf(entry.Target), entry.Target, where);
    EndInterruptedCommit(entries, prepared, where);
  }
}

// The temporary files "GGS_2002.wtb.tmp" and "GGS.JOU.tmp" of the earlier release beside the
// outputs of those names.
void RemoveEarlierTemporaries(const std::vector<TOutputIdentity>& identities) {
  for (const TOutputIdentity& identity : identities) {
    // Only the two fixed outputs of the earlier release had such a file: "notes.tmp" beside
    // an output named "notes" is the user's own.
    const std::string base = BaseNameOf(identity.Path);
    if (base != "GGS_2002.wtb" && base != "GGS.JOU") continue;
    struct stat info;
    const std::string legacy = identity.Path + ".tmp";
    if (!identity.InPlace && lstat(legacy.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      unlink(legacy.c_str());
  }
}

// The replacements of a commit: each one's journal entry, beside its file.
struct TCommitSet {
  std::vector<TJournalEntry> Entries;
  std::vector<TOutputFile*> Files;  // Files[i] is the output that Entries[i] names
};

// A replacement complete (step 1): the replaced file's rights given to it, flushed to the disk
// and closed; its journal entry.
TJournalEntry CompleteReplacement(TOutputFile& file) {
  GiveRightsOfReplaced(file);
  struct stat info;
  if (fsync(file.Descriptor()) != 0 || fstat(file.Descriptor(), &info) != 0)
    FailFileCall(file.Where(), "writing", file.Name());
  if (file.CloseDescriptor() != 0) FailFileCall(file.Where(), "closing", file.Name());
  return {AbsolutePathOf(file.Temporary()), AbsolutePathOf(file.Target()), info.st_dev, info.st_ino};
}

// Step 1 for every file: an output written in place is flushed and closed, and takes no further
// part; a replacement is completed.
TCommitSet CompleteFiles(const std::vector<TOutputFile*>& files) {
  TCommitSet set;
  for (TOutputFile* file : files) {
    file->Flush(file->Where());
    if (file->Temporary().empty()) {
      CloseOutputFile(*file, file->Where());
      continue;
    }
    set.Entries.push_back(CompleteReplacement(*file));
    set.Files.push_back(file);
  }
  return set;
}

// Outputs made during the run (a database per year) were not compared when the run began:
// two that are one file would replace each other.
void RefuseSharedTargets(const TCommitSet& set) {
  const std::vector<TJournalEntry>& entries = set.Entries;
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      struct stat mine, other;
      const bool same = entries[i].Target == entries[j].Target ||
                        (stat(entries[i].Target.c_str(), &mine) == 0 &&
                         stat(entries[j].Target.c_str(), &other) == 0 &&
                         mine.st_dev == other.st_dev && mine.st_ino == other.st_ino);
      if (same) FailSameFile(set.Files[i]->Where(), set.Files[i]->Name(), set.Files[j]->Name());
    }
}

// Step 2: the journal into every directory of a replaced file; on a failure none stays.
void WriteJournals(const TCommitSet& set, const std::vector<std::string>& directories) {
  const std::string text = JournalText(set.Entries);
  for (const std::string& directory : directories)
    if (const int error = WriteJournal(JournalIn(directory), text)) {
      RemoveJournals(directories);
      FailFile(set.Files.front()->Where(), "replacing", set.Files.front()->Name(), error);
    }
}

// A failure of step 3 at the file `failing`: undoes what was placed, and reports it. When the
// undoing fails as well, the journal stays and the next run finishes the commit, and nothing of
// it may be removed now.
[[noreturn]] void UndoPlacing(const TCommitSet& set, const std::vector<TPlaced>& placed,
                              const std::vector<std::string>& directories, size_t failing,
                              int error) {
  bool undone = true;
  for (size_t k = set.Entries.size(); k-- > 0;)
    undone = Unplace(set.Entries[k], placed[k]) && undone;
  if (undone) {
    RemoveJournals(directories);
  } else {
    for (TOutputFile* file : set.Files) file->ForgetTemporary();
  }
  FailFile(set.Files[failing]->Where(), "replacing", set.Files[failing]->Name(), error);
}

// Step 3: every new file in place, one right after the other, and the directories synced.
std::vector<TPlaced> PlaceAll(const TCommitSet& set, const std::vector<std::string>& directories) {
  std::vector<TPlaced> placed(set.Entries.size(), TPlaced::No);
  for (size_t i = 0; i < set.Entries.size(); ++i)
    if (const int error = Place(set.Entries[i], placed[i]))
      UndoPlacing(set, placed, directories, i, error);
  for (const std::string& directory : directories)
    if (const int error = SyncDirectory(directory)) UndoPlacing(set, placed, directories, 0, error);
  return placed;
}

}  // namespace

TPreparedOutputs PrepareOutputs(const std::vector<std::string>& names, std::string_view where) {
  const std::vector<TOutputIdentity> identities = DistinctOutputs(names, where);
  TPreparedOutputs prepared;
  // The directories that files are created in: beside each replaced file. An output written in
  // place creates nothing.
  for (size_t i = 0; i < names.size(); ++i)
    if (!identities[i].InPlace) prepared.Lock.Add(DirectoryOf(identities[i].Path), names[i], where);
  EndJournals(prepared, where);
  for (const std::string& directory : prepared.Lock.Directories()) RemoveLeftovers(directory);
  RemoveEarlierTemporaries(identities);
  return prepared;
}

void CommitReplacements(const std::vector<TOutputFile*>& files) {
  const TCommitSet set = CompleteFiles(files);
  RefuseSharedTargets(set);
  // The last moment a stop leaves the old outputs; from the journal on the commit is finished.
  ThrowIfStopped();
  if (set.Entries.empty()) return;
  const std::vector<std::string> directories = JournalDirectories(set.Entries);
  WriteJournals(set, directories);
  const std::vector<TPlaced> placed = PlaceAll(set, directories);
  // The new outputs stand. What the temporary names hold now are the old files.
  for (size_t i = 0; i < set.Entries.size(); ++i) {
    if (placed[i] == TPlaced::Exchanged) unlink(set.Entries[i].Temporary.c_str());
    set.Files[i]->ForgetTemporary();
  }
  RemoveJournals(directories);
}

}  // namespace wthorize
