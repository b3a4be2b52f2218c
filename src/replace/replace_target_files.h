// ReplaceTargetFiles: the last stage that touches files. Puts CONFIG.TMP
// (IMPORTAKA only) and MAREAS.TMP in place of CONFIG.DAT and MAREAS.DAT,
// keeping the previous files as .BAK files unless NOBACKUPS is set. The
// first run that replaces a file with backups on also keeps the previous
// file as STEM.ORG, once: a .ORG is never replaced or deleted.
//
// Each replacement is atomic: the backups are made as hard links of the old
// file (where the file system has none, copies written and flushed as
// STEM.BK~ and then renamed to STEM.ORG or STEM.BAK), and the new file is
// then renamed over the old name in one step. So at every instant the name
// holds the old or the new file, a .BAK nothing, the earlier backup or the
// whole old file, and a .ORG nothing or the whole file from before the first
// replacement.
#pragma once

#include "console/console.h"
#include "files/checked_files.h"
#include "settings/converter_settings.h"
#include "settings/run_files.h"

namespace balvore {

// Clears row 11 and shows " ■ Renaming Files" there, then handles
// CONFIG.DAT (with IMPORTAKA) and MAREAS.DAT, each in this order: a new file
// byte for byte equal to the old one is deleted and nothing else changes;
// otherwise, with backups on, the .ORG is made when nothing stands under
// its name, an old .BAK is deleted and the backup made, and the new file is
// renamed over the old one. `had_mareas` is the answer of the run's
// presence check of MAREAS.DAT (a file that opened for reading and
// writing): without one the new file takes the name with a rename that never
// replaces, so whatever stands there (a write-protected file, one that
// appeared since) stays and the rename fails. That last rename failing is
// fatal error 4; any other failure is a run-time error. An old .BAK is
// deleted only when it is a writable regular file. The directory is flushed
// after the backups and after the rename. Ends with ", Done." and the cursor
// at column 1 of row 12.
void ReplaceTargetFiles(Console& console, CheckedFiles& files,
                        const RunFiles& names,
                        const ConverterSettings& settings, bool had_mareas);

}  // namespace balvore
