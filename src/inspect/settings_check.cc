/*
 * Runs the converter's settings reader with an observer attached and keeps what it reports. The
 * reader calls the observer as it goes: a line first, then its keywords, then the values of each,
 * and the recorder files every fact under the latest line or keyword. The settings and templates
 * are filled by the reader itself in the same pass. Warnings are worked out last, from the
 * finished record.
 */
#include "inspect/settings_check.h"

#include <memory>
#include <utility>

#include <fmt/core.h>

#include "common/run_end.h"
#include "console/console.h"
#include "files/checked_files.h"
#include "inspect/inspect_error.h"
#include "inspect/line_warnings.h"
#include "platform/dos_error.h"
#include "reader/read_settings.h"

namespace balvore::inspect {
namespace {

// What a value stored, as BALVORE.CFG would write it; none when it stored
// nothing (and for a group list, whose groups the block shows).
std::optional<std::string> StoredText(const KeywordRow& row,
                                      const ValueFact& value) {
  // Tested before the kind, so a rejected value never shows up as stored.
  if (value.fit == Fit::kNotStored) return std::nullopt;
  switch (row.value) {
    case ValueKind::kGroupList:
      return std::nullopt;
    case ValueKind::kSwitch:
      return "on";
    case ValueKind::kNumber:
      return std::to_string(value.value);
    case ValueKind::kYes:
      // Any number but 0 counts as yes.
      return value.value != 0 ? "YES" : "NO";
    case ValueKind::kSecurity:
      return fmt::format("level {}{}", value.value,
                         value.from_imail ? " (from IMAIL)" : "");
    default:
      return std::string(value.text);
  }
}

// Keeps every fact the reader tells, line by line.
class Recorder : public SettingsObserver {
 public:
  explicit Recorder(SettingsCheck& check) : check_(check) {}

  void Line(const LineFacts& line) override {
    // The size is taken before the new line is added, so the first line gets number 1. The texts
    // are copied into strings that the check owns.
    check_.lines.push_back({static_cast<int>(check_.lines.size()) + 1,
                            std::string(line.read), std::string(line.cleaned),
                            line.length, line.context, line.first_word,
                            line.second_word, line.tab_in_word});
  }
  void Keyword(const KeywordFact& keyword) override {
    SettingsLine& line = check_.lines.back();
    // Only the address of the row is kept, so the keyword rows must outlive the check.
    line.keywords.push_back({&keyword.row,
                             keyword.position,
                             keyword.word,
                             keyword.standing,
                             keyword.value_of,
                             {}});
    // Remembered until BlockEnded, which is told how the block ended but not where it began.
    if (keyword.row.value == ValueKind::kGroupList) block_line_ = line.number;
  }
  void Value(const ValueFact& value) override {
    SettingsLine& line = check_.lines.back();
    // Recorded even when the value was not stored, so that its fit can still be looked at; only
    // the stored list below leaves it out.
    line.keywords.back().values.push_back(
        {value.place, value.read, value.number, value.length, value.width,
         value.fit, value.value, std::string(value.text), value.from_imail});
    const std::optional<std::string> stored = StoredText(value.row, value);
    if (!stored) return;
    line.stored.push_back({std::string(value.row.keyword), *stored});
    if (value.row.value == ValueKind::kPath) {
      // Assignment through the index lets a later line replace the path of an earlier one.
      check_.paths_written[std::string(value.row.keyword)] = *stored;
    }
  }
  void Ignored(const IgnoredFact& ignored) override {
    check_.lines.back().ignored.push_back({&ignored.row, ignored.position,
                                           ignored.why, ignored.word,
                                           ignored.standing});
  }
  void BlockEnded(const SelectedGroups& selected, bool closed) override {
    SettingsLine& last = check_.lines.back();
    last.closes_block = closed;
    check_.blocks.push_back({block_line_, last.number, selected, closed});
  }

 private:
  SettingsCheck& check_;
  int block_line_ = 0;
};

}  // namespace

SettingsCheck CheckSettings(FileSystem& fs, std::string_view shown_name) {
  SettingsCheck check;
  // The entries are allocated here, before the reader is handed the settings.
  check.settings.excluded_areas.entries =
      std::make_unique<ExcludedAreas::Entries>();
  Console console;
  CheckedFiles files(fs, console);
  Recorder recorder(check);
  try {
    ReadSettings(console, files, check.settings, check.templates, &recorder);
  } catch (const RunEnd& end) {
    // A RunEnd thrown while reading becomes an InspectError, its exit code read as a DOS error
    // number; the partly filled check is dropped.
    throw InspectError(kExitBadFile,
                       fmt::format("{} cannot be read: {}", shown_name,
                                   DosErrorText(DosError(end.exit_code))));
  }
  // Must follow the reading, since the warnings draw on the recorded lines.
  check.warnings = LineWarnings(check);
  return check;
}

}  // namespace balvore::inspect
