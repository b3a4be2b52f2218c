// ReplaceTargetFiles: the last stage that touches files. Puts CONFIG.TMP
// (IMPORTAKA only) and MAREAS.TMP in place of CONFIG.DAT and MAREAS.DAT,
// keeping the previous files as .BAK files unless NOBACKUPS is set.
//
// Each replacement is atomic: the backup is made as a hard link of the old
// file (a flushed copy where the file system has none), and the new file is
// then renamed over the old name in one step, so at every instant the name
// holds the old or the new file and a finished .BAK holds the old one.
#pragma once

#include "console/console.h"
#include "files/checked_files.h"
#include "settings/converter_settings.h"
#include "settings/run_files.h"

namespace balvore {

// Clears row 11 and shows " ■ Renaming Files" there, then handles
// CONFIG.DAT (with IMPORTAKA) and MAREAS.DAT, each in this order: a new file
// byte for byte equal to the old one is deleted and nothing else changes;
// otherwise, with backups on, an old .BAK is deleted and the backup made,
// and the new file is renamed over the old one. Without a MAREAS.DAT the new
// one takes the free name. A file counts as present only when it opens for
// reading and writing, so a write-protected one is left alone and the
// rename onto it fails. That last rename failing is fatal error 4; any other
// failure is a run-time error. The directory is flushed after the backup
// and after the rename. Ends with ", Done." and the cursor at column 1 of
// row 12.
void ReplaceTargetFiles(Console& console, Files& files, const RunFiles& names,
                        const ConverterSettings& settings);

}  // namespace balvore
