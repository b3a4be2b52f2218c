// The installation that BALVORE.CFG's settings name: the files a run would
// look for, and the warnings about them, which have no line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inspect/settings_check.h"
#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "platform/overlay_file_system.h"

namespace balvore::inspect {

// One of the data files of an installation, as the run would look for it.
struct InstallationFile {
  std::string role;      // "IMAIL.CF", ...
  std::string dos_name;  // the configured path and the file name
  HostEntry host;
  // The run's presence check (DataFilePresence): the file opens for reading
  // and writing; or it is not there (nothing of that name, or no writable
  // regular file); or it is there and fails to open with `open_error`,
  // which ends the run with that run-time error.
  bool usable;
  DosError open_error;
  std::optional<uint32_t> size;  // when usable
};

struct Installation {
  InstallationFile imail_cf, imail_ar, config_dat, mareas_dat, mareas_bak,
      config_bak;
  // Whether a run would keep CONFIG.DAT and MAREAS.DAT as CONFIG.ORG and
  // MAREAS.ORG, in one line ("CONFIG.ORG there, never replaced; ...").
  std::string originals;
};

// Looks for the files the settings name, through `fs` (what the run sees)
// and `host` (what each name is on the host).
Installation LookAtInstallation(const ConverterSettings& settings,
                                FileSystem& fs, const HostFileSystem& host);

// The host path of a configured directory (its name ends in a backslash);
// "\" alone is the root directory, "/" on POSIX.
std::string DirectoryHostPath(const HostFileSystem& host,
                              std::string_view path);

// Why a name is not a file the run can use, in a few words ("it is not
// there", "it is write-protected").
std::string_view EntryReason(const HostEntry& entry);

// The warnings of the installation that do not end a run (those that do
// are the run-end forecast's, run_end_check.h): root and drive-letter
// paths, KEEPAREA that has no effect, a MAREAS.DAT of another layout,
// backups a run would replace. None has a line.
//
// Whether a run replaces an existing .BAK depends on its result: a new file
// equal to the one it would replace changes nothing and keeps the .BAK.
// Without `after_run` the warning says so; with the overlay a previewed run
// has left, it is given only for a .BAK that run changed.
std::vector<Warning> InstallationWarnings(
    const SettingsCheck& check, const Installation& installation,
    const OverlayFileSystem* after_run = nullptr);

// EXCLUDEAREA lines whose name no area of IMAIL.AR has (letter case counts):
// exclude-matches-nothing, saying so when a name differs only in letter
// case. Nothing when IMAIL.AR cannot be read.
std::vector<Warning> ExcludedAreaWarnings(const SettingsCheck& check,
                                          FileSystem& fs);

}  // namespace balvore::inspect
