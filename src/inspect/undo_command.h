// undo: puts the files from before the migration back. The one command of
// balvore-inspect that writes.
//
// For CONFIG.DAT and MAREAS.DAT each, undo puts back CONFIG.ORG and
// MAREAS.ORG (with --from bak the .BAK files) and keeps the file it replaces
// as the .BAK, as a run does: under the directory locks a run takes, never
// through a symbolic link, the file put back written as STEM.BK~ with the
// owner and mode of the file it replaces, flushed, renamed to STEM.UND once
// whole, and renamed over the data file in one step after the data file is
// kept as .BAK; each directory flushed after its changes. A kill at any step
// loses nothing, and undo run again finishes the job: a STEM.UND it finds is
// the whole file an earlier undo was putting back, and is put back first.
// CONFIG.DAT takes part when the settings import addresses or there is a
// file to put back in its place; MAREAS.DAT always does.
//
// Before it writes anything it checks every file and refuses, changing
// nothing, when a file to put back is missing or is no file a run could
// have left (a MAREAS file whose size is no whole number of records, a
// CONFIG file the address import would refuse), or when the data file is not
// what a run wrote. What a run wrote is found without a record of the run,
// as the preview finds it: undo runs the conversion in memory with the
// current BALVORE.CFG and IMAIL's files, each file a run may have started
// from (the .ORG, the .BAK) in place of MAREAS.DAT in turn, and the address
// import, which no setting changes, on each in place of CONFIG.DAT. A data
// file that equals none of those results was changed since the run (by
// CONCORD, say), or the settings or IMAIL's files were; --force puts the file
// back all the same. A data file that already holds the file to put back is
// left as it is, and so, with --from bak, is one whose .BAK is what a run
// makes of it (an undo from the .BAK put it there).
#pragma once

#include <string>

#include "inspect/text_output.h"

namespace balvore::inspect {

enum class UndoSource { kOriginal, kBackup };

struct UndoOptions {
  std::string config = "BALVORE.CFG";  // the file that plays BALVORE.CFG
  UndoSource from = UndoSource::kOriginal;
  bool dry_run = false;  // only say what undo would do
  bool force = false;    // put back also over a data file changed since the run
};

// Returns 0 when done or nothing is left to do (with --dry-run: when undo
// would go ahead), 1 when it refuses, having changed nothing, and 3 when the
// settings file or a data file cannot be read, another run holds a
// directory's lock, or a file operation fails (the message names it).
[[nodiscard]] int UndoCommand(const UndoOptions& options, Output& output);

}  // namespace balvore::inspect
