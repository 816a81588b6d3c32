// A run's outputs replaced together: all of them, or none.
//
// Every output is written as a replacement (CreateReplacement, io/files.h), and the set is
// committed by CommitReplacements, in this order:
//   1. every file complete: its bytes written, the replaced file's owner (where allowed) and
//      mode given to it, flushed to the disk and closed; a stop asked for until then (io/
//      stop_request.h) still leaves the old files;
//   2. the journal, naming each pair of temporary and replaced file with the identity of the
//      new file, written and flushed to the disk in the directory of every replaced file
//      (CommitJournalName);
//   3. each temporary file exchanged with the file it replaces (renameat2 RENAME_EXCHANGE; one
//      that did not exist is renamed into place), one right after the other, and the
//      directories synced; a failure exchanges back what was exchanged, so that the old files
//      are in place again, and is reported;
//   4. the old files, now under the temporary names, removed, then the journal.
// A run killed during 3 or 4 leaves the journal behind. The next run that writes into any of
// those directories finds it in PrepareOutputs, before it creates anything, and finishes the
// commit (every new file was complete before the journal was written), so that the outputs
// agree again: all old or all new, never a mix. Only where a new file is gone (removed as a
// leftover by a run that found no complete journal beside it) is the commit undone instead.
//
// Outputs may lie in several directories (a symbolic link to another one included): each
// temporary file is beside the file it replaces, every directory written into is locked
// (io/output_lock.h), and the journal names the files by absolute paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "io/output_lock.h"

namespace wthorize {

inline constexpr const char* CommitJournalName = ".wthorize.commit";

struct TPreparedOutputs {
  TOutputLock Lock;  // held until the run has ended
  // The files whose replacement an interrupted run left half done, and this run finished; or
  // undid, where a new file was gone (see EndInterruptedCommit).
  std::vector<std::string> Finished;
  std::vector<std::string> Undone;
};

// Before anything is created: refuses two outputs of `names` that are one file (by links, hard
// links or the same path), takes the lock of every directory they are written into, finishes
// a commit that a killed run left half done, and removes the temporary files that killed runs
// left. Failures are thrown at `where`.
TPreparedOutputs PrepareOutputs(const std::vector<std::string>& names, std::string_view where);

// Commits `files` together (above); an output written in place is flushed and closed first. A
// failure is reported at the failing file's Where.
void CommitReplacements(const std::vector<TOutputFile*>& files);

}  // namespace wthorize
