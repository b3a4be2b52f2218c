// The warnings check and preview show: which, in what order, and how as
// text and JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "inspect/installation_check.h"
#include "inspect/json_output.h"
#include "inspect/result_store.h"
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

// The warnings of one check or preview, in the order they are added. Their
// messages are kept in SpilledBytes (a temporary file once they pass a
// MiB), so that a run that warns of every record of 262,140 holds 16 bytes a
// warning in memory.
class WarningList {
 public:
  void Add(const Warning& warning);
  void Add(const std::vector<Warning>& warnings) {
    for (const Warning& warning : warnings) Add(warning);
  }

  // Moves the warnings of `more` behind these, without copying them.
  void Append(WarningList&& more);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Calls `each` with every warning in turn, its message read back.
  void ForEach(const std::function<void(const Warning&)>& each) const;

 private:
  struct Entry {
    uint64_t offset;  // of the message in `bytes`; its end is the next one's
    int32_t line;
    bool has_line;
    WarningCode code;
  };
  // Warnings added one after another; a list appended keeps its own.
  struct Part {
    std::vector<Entry> entries;
    SpilledBytes bytes;
  };
  std::vector<std::unique_ptr<Part>> parts_;
  size_t size_ = 0;
};

// {"line": n or null, "code", "fails_run", "message"} for each warning, as
// the array `json` stands at.
void WriteWarningsJson(JsonWriter& json, const WarningList& warnings);

// "line 12  code  message" rows; a warning that means the run would fail in
// the tone of failure, the others in the warning tone.
void PrintWarnings(const WarningList& warnings, Output& output);

}  // namespace balvore::inspect
