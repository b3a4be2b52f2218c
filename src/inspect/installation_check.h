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
  bool usable;           // FileExists: opens for reading and writing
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

// The warnings of the installation: missing files, root and drive-letter
// paths, KEEPAREA beyond MAREAS.DAT, a MAREAS.DAT of another layout, backups
// a run would replace. None has a line.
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
