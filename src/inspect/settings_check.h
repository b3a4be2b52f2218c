// SettingsCheck: BALVORE.CFG read by the converter's own reader with an
// observer, and the traps found in what it reported: the lines, keywords and
// values, the settings as they stand at the end, and the warnings.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/host_file_system.h"
#include "platform/overlay_file_system.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/settings_observer.h"

namespace balvore::inspect {

// One finding: the line of BALVORE.CFG it is about (none for the
// installation), a stable code and one sentence.
struct Warning {
  std::optional<int> line;
  std::string code;
  std::string message;
};

struct KeywordFound {
  std::string keyword;
  size_t position;
};

struct StoredValue {
  std::string setting;
  std::string value;  // code page 437
};

struct SettingsLine {
  int number;  // from 1
  std::string read;     // as read, at most 255 characters
  std::string cleaned;  // comment cut, keyword upper-cased
  size_t length;        // every character of the line
  LineContext context;
  std::vector<KeywordFound> keywords;
  std::vector<StoredValue> stored;
};

struct GroupBlockSeen {
  int first_line;  // the :BEGINGROUP line
  int last_line;   // its closing line, or the last line of the file
  std::array<bool, 256> selected;
  bool closed;
};

struct SettingsCheck {
  std::vector<SettingsLine> lines;
  std::vector<GroupBlockSeen> blocks;
  ConverterSettings settings;
  GroupTemplateTable templates{};
  // The path values as the last line that set each wrote them (before the
  // closing backslash was added); empty when no line set it.
  std::optional<std::string> imail_path_written, marea_path_written,
      config_path_written;
  std::vector<Warning> warnings;  // the lines' warnings, in line order
};

// Reads BALVORE.CFG from `fs` (its current directory) as the converter does
// and derives the warnings of its lines. A file that cannot be read is an
// InspectError with exit code 3 that calls it `shown_name`.
SettingsCheck CheckSettings(FileSystem& fs, std::string_view shown_name);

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

// The template fields as (name, value) pairs, in the order of the block
// keywords; values as BALVORE.CFG would write them.
std::vector<std::pair<std::string, std::string>> TemplateFields(
    const GroupTemplate& group_template);

}  // namespace balvore::inspect
