// The warnings check and preview show: which, in what order, and how as
// text and JSON.
#pragma once

#include <vector>

#include "inspect/installation_check.h"
#include "inspect/json_output.h"
#include "inspect/settings_check.h"
#include "inspect/text_output.h"
#include "inspect/warning_codes.h"
#include "platform/file_system.h"
#include "platform/overlay_file_system.h"

namespace balvore::inspect {

// The lines' warnings with those of EXCLUDEAREA names in line order (IMAIL.AR
// read through `fs`), then the installation's; `after_run` as
// InstallationWarnings takes it.
std::vector<Warning> AllWarnings(const SettingsCheck& check,
                                 const Installation& installation,
                                 FileSystem& fs,
                                 const OverlayFileSystem* after_run = nullptr);

// {"line": n or null, "code", "fails_run", "message"} for each warning.
Json WarningsJson(const std::vector<Warning>& warnings);

// "line 12  code  message" rows; a warning that means the run would fail in
// the tone of failure, the others in the warning tone.
void PrintWarnings(const std::vector<Warning>& warnings, Output& output);

}  // namespace balvore::inspect
