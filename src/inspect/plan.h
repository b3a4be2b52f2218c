// The plan: the member "plan" of preview's JSON, which verify holds a run's
// result to afterwards. It names the files the run reads, with their SHA-256
// digests as they stood, and the files it leaves for CONCORD as it would
// leave them: MAREAS.DAT record by record (each record's bytes, and where it
// comes from: carried over from the old file, or written from an IMAIL
// area), and with IMPORTAKA CONFIG.DAT whole.
//
//   "plan": {
//     "exit_code": 0,
//     "inputs": [{"role": "settings", "name": "BALVORE.CFG",
//                 "size": 1234, "sha256": "..."}, ...],
//     "outputs": [{"role": "mareas_dat", "name": "concord\\msgs\\MAREAS.DAT",
//                  "size": 3440, "sha256": "...",
//                  "kept_as": ["concord\\msgs\\MAREAS.BAK"],
//                  "layout": "standard", "record_size": 344,
//                  "records": [{"record": 1, "from": "kept",
//                               "old_record": 1, "name": "...",
//                               "bytes": "..."}, ...]}, ...]}
//
// Inputs are, in this order, the settings file, IMAIL.CF, IMAIL.AR, and the
// old MAREAS.DAT and CONFIG.DAT; "size" and "sha256" are null for one that
// is missing or cannot be read. Outputs are those of a run that ends with 0
// (none otherwise): CONFIG.DAT with IMPORTAKA, then MAREAS.DAT. "kept_as"
// names the files the run leaves holding the old file (.ORG, .BAK). Names
// are DOS names as the run gives them, in UTF-8; bytes are hexadecimal.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inspect/json_output.h"
#include "inspect/run_output.h"
#include "platform/file_system.h"
#include "platform/overlay_file_system.h"
#include "settings/converter_settings.h"

namespace balvore::inspect {

// The roles of the files in a plan.
inline constexpr char kRoleSettings[] = "settings";
inline constexpr char kRoleImailCf[] = "imail_cf";
inline constexpr char kRoleImailAr[] = "imail_ar";
inline constexpr char kRoleMareasDat[] = "mareas_dat";
inline constexpr char kRoleConfigDat[] = "config_dat";

// Where a record of the new MAREAS.DAT comes from.
inline constexpr char kFromKept[] = "kept";
inline constexpr char kFromArea[] = "area";

// A record the run writes from an IMAIL area.
struct PlannedArea {
  int record;        // in the new MAREAS.DAT, from 1
  int area;          // in IMAIL.AR, from 1
  std::string name;  // code page 437
};

// What the plan is made of, besides the files.
struct PlanSource {
  int exit_code = 0;
  std::string settings_file;  // the file that plays BALVORE.CFG
  RunFiles names;             // as the settings name the run's files
  AreaLayout layout = AreaLayout::kStandard;  // of the new MAREAS.DAT
  std::vector<RunOutput> outputs;             // those of a run that ends with 0
  // The carried-over records' names (code page 437), the first first.
  std::vector<std::string> kept;
  // The area a record is written from, asked for record by record in
  // order; nothing for a record that is not (or when not given).
  std::function<std::optional<PlannedArea>(int record)> written;
};

// Writes the member "plan" of a JSON object: the inputs read from `host`
// (as they stand, the run having changed nothing there), the outputs as the
// run left them on `overlay`.
void WritePlan(JsonWriter& json, const PlanSource& source, FileSystem& host,
               OverlayFileSystem& overlay);

// A file's size and SHA-256 digest; nothing when it is missing or cannot
// be read. `follow_link`: the sysop's own settings file may be a link.
struct FileDigest {
  uint64_t size = 0;
  std::string sha256;
  friend bool operator==(const FileDigest&, const FileDigest&) = default;
};
[[nodiscard]] std::optional<FileDigest> DigestOf(FileSystem& fs,
                                                 const std::string& name,
                                                 bool follow_link = false);

// A name of the plan (UTF-8) as the code page 437 DOS name it stands for;
// nothing when a character has no code page 437 byte.
[[nodiscard]] std::optional<std::string> Cp437Name(std::string_view utf8);

}  // namespace balvore::inspect
