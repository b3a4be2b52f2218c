// The warnings check and preview show: which, in what order, and how as
// text and JSON.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// The warnings of one check or preview, in the order they are added. Each
// is kept, its message with it, in SpilledBytes (a temporary file once
// they pass kInMemory), so that a run that warns of every record of
// 262,140 holds next to nothing of them in memory.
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

  // What the warnings are, without their messages: the smallest and the
  // largest line of those with one, whether any has none, and the codes.
  std::optional<int> least_line() const { return least_line_; }
  std::optional<int> most_line() const { return most_line_; }
  bool any_without_line() const { return any_without_line_; }
  const std::bitset<256>& codes() const { return codes_; }

 private:
  // Warnings added one after another, each as a head and its message; a
  // list appended keeps its own.
  struct Part {
    SpilledBytes bytes;
  };
  std::vector<std::unique_ptr<Part>> parts_;
  size_t size_ = 0;
  std::optional<int> least_line_, most_line_;
  bool any_without_line_ = false;
  std::bitset<256> codes_;
};

// {"line": n or null, "code", "fails_run", "message"} for each warning, as
// the array `json` stands at.
void WriteWarningsJson(JsonWriter& json, const WarningList& warnings);

// "line 12  code  message" rows; a warning that means the run would fail in
// the tone of failure, the others in the warning tone.
void PrintWarnings(const WarningList& warnings, Output& output);

}  // namespace balvore::inspect
