/*
 * Reads the settings file once, line by line, with ReadSettingsLine and ApplyKeywords sharing one
 * line buffer. When ApplyKeywords returns true, the groups it marked in `selected` go to
 * ReadGroupBlock, which reads on in the same open file, so the loop resumes behind the block.
 * Defaults must be in place before the first line and the paths are finished after the last.
 */
#include "reader/read_settings.h"

#include <cassert>
#include <string>
#include <string_view>
#include <utility>

#include "reader/config_file.h"
#include "reader/group_block.h"
#include "settings/keyword_reader.h"

namespace balvore {
namespace {

constexpr std::string_view kSettingsFile = "BALVORE.CFG";
constexpr std::string_view kStageText = " \xFE Reading Configuration";
constexpr std::string_view kDoneText = ", Done.";
constexpr int kStageRow = 7;
constexpr int kStageColumn = 1;
// The stage text fills columns 1 to 24, so this is the column right behind it; it moves when that
// text changes length.
constexpr int kDoneColumn = 25;
constexpr char kBackslash = '\\';

// Defaults for everything, keeping the excluded-area storage.
void ResetSettings(ConverterSettings& settings) {
  // Taken out first, because assigning a fresh ConverterSettings would free the entries.
  auto entries = std::move(settings.excluded_areas.entries);
  settings = ConverterSettings{};
  settings.excluded_areas.entries = std::move(entries);
}

// Appends the closing backslash when it is missing and fits.
void EndWithBackslash(CountedText<79>& path) {
  const std::string_view text = path.View();
  // The empty test comes first because back() needs at least one character.
  if (!text.empty() && text.back() == kBackslash) return;
  path.Assign(std::string(text) + kBackslash);
}

}  // namespace

void ReadSettings(Console& console, CheckedFiles& files,
                  ConverterSettings& settings, GroupTemplateTable& templates,
                  SettingsObserver* observer) {
  console.MoveCursor(kStageColumn, kStageRow);
  console.WriteText(kStageText);
  assert(settings.excluded_areas.entries != nullptr);
  ResetSettings(settings);
  templates.fill(GroupTemplate{});
  TextFile file = files.OpenText(kSettingsFile);
  SettingsLine line;
  SelectedGroups selected;
  const KeywordTarget target{.settings = &settings, .selected = &selected};
  // The end is tested after the body, so an empty file still gives one reading of an empty line.
  do {
    ReadSettingsLine(file, line, observer, LineContext::kGlobal);
    if (ApplyKeywords(LineContext::kGlobal, line, target, observer)) {
      ReadGroupBlock(file, line, selected, templates, observer);
    }
  } while (!file.AtEnd());

  // Only now is the last IMAILPATH, MAREAPATH or CONFIGPATH line known, and unset paths are
  // covered too.
  EndWithBackslash(settings.imail_path);
  EndWithBackslash(settings.marea_path);
  EndWithBackslash(settings.config_path);
  console.MoveCursor(kDoneColumn, kStageRow);
  console.WriteText(kDoneText);
  file.Close();
}

}  // namespace balvore
