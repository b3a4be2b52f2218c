/*
 * Reads BALVORE.CFG from start to end into the settings and group templates, showing progress on
 * the console. Both are first set to defaults, then each line passes through ApplyGlobalLine,
 * where each keyword it contains takes effect. A :BEGINGROUP line hands the open file to
 * ReadGroupBlock, and the loop continues from where that leaves it. The three paths get their
 * closing backslash once all lines are read.
 */
#include "settings/read_settings.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "settings/config_file.h"
#include "settings/group_block.h"

namespace balvore {
namespace {

constexpr std::string_view kSettingsFile = "BALVORE.CFG";
constexpr std::string_view kStageText = " \xFE Reading Configuration";
constexpr std::string_view kDoneText = ", Done.";
constexpr int kStageRow = 7;
constexpr int kStageColumn = 1;
// The stage text is 24 characters long and starts in column 1, so column 25 is the first one after
// it.
constexpr int kDoneColumn = 25;
constexpr char kBackslash = '\\';

bool Contains(const ConfigLine& line, std::string_view keyword) {
  return line.View().find(keyword) != std::string_view::npos;
}

// Defaults for everything, keeping the excluded-area storage.
void ResetSettings(ConverterSettings& settings) {
  // Assigning a fresh object replaces the entries pointer too, so the storage is taken out first
  // and put back afterwards.
  auto entries = std::move(settings.excluded_areas.entries);
  settings = ConverterSettings{};
  settings.excluded_areas.entries = std::move(entries);
}

// Only ever turns a switch on. A line without the keyword leaves it as it was.
void SetSwitch(const ConfigLine& line, std::string_view keyword, bool& on) {
  if (Contains(line, keyword)) on = true;
}

// The tests are independent, so a line naming two of these keywords gives both paths the same
// second word. A later line replaces an earlier path.
void ApplyPathLines(const ConfigLine& line, ConverterSettings& settings) {
  if (Contains(line, "IMAILPATH"))
    settings.imail_path.Assign(SecondWord(line).View());
  if (Contains(line, "MAREAPATH"))
    settings.marea_path.Assign(SecondWord(line).View());
  if (Contains(line, "CONFIGPATH"))
    settings.config_path.Assign(SecondWord(line).View());
}

void ApplySwitchLines(const ConfigLine& line, ConverterSettings& settings) {
  SetSwitch(line, "USEDESCRIPTION", settings.use_description);
  SetSwitch(line, "NOHIDDEN", settings.no_hidden);
  SetSwitch(line, "NONET", settings.no_net);
  SetSwitch(line, "NOLOCAL", settings.no_local);
  SetSwitch(line, "NOECHO", settings.no_echo);
  SetSwitch(line, "IMPORTAKA", settings.import_aka);
  SetSwitch(line, "NOBACKUPS", settings.no_backups);
  if (Contains(line, "CREATEGAMMA2")) settings.layout = AreaLayout::kGamma2;
}

void ApplyExclusionLines(const ConfigLine& line, ConverterSettings& settings) {
  if (Contains(line, "EXCLUDEGROUP")) {
    // Numbers outside 0..255 name no group and have no effect.
    const int32_t group = SecondWordNumber(line);
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (group >= 0 &&
        group < static_cast<int32_t>(settings.excluded_groups.size())) {
      settings.excluded_groups[static_cast<size_t>(group)] = true;
    }
  }
  if (Contains(line, "EXCLUDEAREA")) {
    // Names beyond the 255th are ignored.
    ExcludedAreas& areas = settings.excluded_areas;
    // `count` is both the number of names and the next free slot, so it is tested before it is
    // used and raised. A repeated name takes another slot.
    if (areas.count < ExcludedAreas::kMaxEntries) {
      (*areas.entries)[areas.count++].Assign(SecondWord(line).View());
    }
  }
}

// One line of the global loop, keywords in table order.
void ApplyGlobalLine(TextFile& file, ConfigLine& line,
                     ConverterSettings& settings,
                     GroupTemplateTable& templates) {
  ApplyPathLines(line, settings);
  ApplySwitchLines(line, settings);
  if (Contains(line, "KEEPAREA")) {
    // Keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
    settings.keep_area_count = static_cast<uint16_t>(SecondWordNumber(line));
  }
  ApplyExclusionLines(line, settings);
  // Comes last because the block reader is given the file and the line itself, so the other
  // keywords are tested on the line as it was read.
  if (Contains(line, ":BEGINGROUP")) ReadGroupBlock(file, line, templates);
}

// Appends the closing backslash when it is missing and fits.
void EndWithBackslash(CountedText<79>& path) {
  const std::string_view text = path.View();
  // The empty test guards back(), which is undefined on an empty view. An empty path therefore
  // becomes a lone backslash.
  if (!text.empty() && text.back() == kBackslash) return;
  path.Assign(std::string(text) + kBackslash);
}

}  // namespace

// The caller must provide the excluded-area storage beforehand. Whatever else the settings and
// templates held is discarded.
void ReadSettings(Console& console, Files& files, ConverterSettings& settings,
                  GroupTemplateTable& templates) {
  console.MoveCursor(kStageColumn, kStageRow);
  console.WriteText(kStageText);
  assert(settings.excluded_areas.entries != nullptr);
  ResetSettings(settings);
  templates.fill(GroupTemplate{});

  TextFile file = files.OpenText(kSettingsFile);
  ConfigLine line;
  // The body runs before the end is tested, so at least one line is read and applied, even from an
  // empty file.
  do {
    ReadConfigLine(file, line);
    ApplyGlobalLine(file, line, settings, templates);
  } while (!file.AtEnd());

  // Done after the loop because a later line may still replace a path. It also applies to paths
  // the file did not set.
  EndWithBackslash(settings.imail_path);
  EndWithBackslash(settings.marea_path);
  EndWithBackslash(settings.config_path);
  console.MoveCursor(kDoneColumn, kStageRow);
  console.WriteText(kDoneText);
  file.Close();
}

}  // namespace balvore
