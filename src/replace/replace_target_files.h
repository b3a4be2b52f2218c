// ReplaceTargetFiles: the last stage that touches files. Keeps the previous
// CONFIG.DAT (IMPORTAKA only) and MAREAS.DAT as .BAK files, or deletes them
// under NOBACKUPS, and renames CONFIG.TMP and MAREAS.TMP into place.
#pragma once

#include "console/console.h"
#include "files/checked_files.h"
#include "settings/converter_settings.h"
#include "settings/run_files.h"

namespace balvore {

// Clears row 11 and shows " ■ Renaming Files" there, then, in this order:
// with IMPORTAKA (and backups on) deletes an old CONFIG.BAK, moves CONFIG.DAT
// to CONFIG.BAK (or deletes it under NOBACKUPS) and renames CONFIG.TMP to
// CONFIG.DAT; with backups on and a MAREAS.DAT present deletes an old
// MAREAS.BAK; moves MAREAS.DAT to MAREAS.BAK (or deletes it) when present;
// renames MAREAS.TMP to MAREAS.DAT. A file counts as present only when it
// opens for reading and writing, so a write-protected one is left alone and
// the rename onto it fails. That last rename failing is fatal error 4; any
// other failure is a run-time error. The directories are flushed after
// their renames. Ends with ", Done." and the cursor at column 1 of row 12.
void ReplaceTargetFiles(Console& console, Files& files, const RunFiles& names,
                        const ConverterSettings& settings);

}  // namespace balvore
