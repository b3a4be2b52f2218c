#include "reader/read_settings.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "reader/config_file.h"
#include "reader/group_block.h"

namespace balvore {
namespace {

constexpr std::string_view kSettingsFile = "BALVORE.CFG";
constexpr std::string_view kStageText = " \xFE Reading Configuration";
constexpr std::string_view kDoneText = ", Done.";
constexpr int kStageRow = 7;
constexpr int kStageColumn = 1;
constexpr int kDoneColumn = 25;
constexpr char kBackslash = '\\';

// What the observer, when there is one, is told of a stored value.
void Tell(SettingsObserver* observer, std::string_view setting,
          std::string_view value) {
  if (observer != nullptr) observer->Stored(setting, value);
}

// Defaults for everything, keeping the excluded-area storage.
void ResetSettings(ConverterSettings& settings) {
  auto entries = std::move(settings.excluded_areas.entries);
  settings = ConverterSettings{};
  settings.excluded_areas.entries = std::move(entries);
}

void SetSwitch(const ConfigLine& line, std::string_view keyword, bool& on,
               SettingsObserver* observer) {
  if (!FindKeyword(line, keyword, observer)) return;
  on = true;
  Tell(observer, keyword, "on");
}

void SetPath(const ConfigLine& line, std::string_view keyword,
             CountedText<79>& path, SettingsObserver* observer) {
  if (!FindKeyword(line, keyword, observer)) return;
  path.Assign(SecondWord(line).View());
  Tell(observer, keyword, path.View());
}

void ApplyPathLines(const ConfigLine& line, ConverterSettings& settings,
                    SettingsObserver* observer) {
  SetPath(line, "IMAILPATH", settings.imail_path, observer);
  SetPath(line, "MAREAPATH", settings.marea_path, observer);
  SetPath(line, "CONFIGPATH", settings.config_path, observer);
}

void ApplySwitchLines(const ConfigLine& line, ConverterSettings& settings,
                      SettingsObserver* observer) {
  SetSwitch(line, "USEDESCRIPTION", settings.use_description, observer);
  SetSwitch(line, "NOHIDDEN", settings.no_hidden, observer);
  SetSwitch(line, "NONET", settings.no_net, observer);
  SetSwitch(line, "NOLOCAL", settings.no_local, observer);
  SetSwitch(line, "NOECHO", settings.no_echo, observer);
  SetSwitch(line, "IMPORTAKA", settings.import_aka, observer);
  SetSwitch(line, "NOBACKUPS", settings.no_backups, observer);
  if (FindKeyword(line, "CREATEGAMMA2", observer)) {
    settings.layout = AreaLayout::kGamma2;
    Tell(observer, "CREATEGAMMA2", "on");
  }
}

void ApplyExclusionLines(const ConfigLine& line, ConverterSettings& settings,
                         SettingsObserver* observer) {
  if (FindKeyword(line, "EXCLUDEGROUP", observer)) {
    // Numbers outside 0..255 name no group and have no effect.
    const int32_t group = SecondWordNumber(line);
    if (group >= 0 &&
        group < static_cast<int32_t>(settings.excluded_groups.size())) {
      settings.excluded_groups[static_cast<size_t>(group)] = true;
      if (observer != nullptr) Tell(observer, "EXCLUDEGROUP", std::to_string(group));
    }
  }
  if (FindKeyword(line, "EXCLUDEAREA", observer)) {
    // Names beyond the 255th are ignored.
    ExcludedAreas& areas = settings.excluded_areas;
    if (areas.count < ExcludedAreas::kMaxEntries) {
      CountedText<51>& name = (*areas.entries)[areas.count++];
      name.Assign(SecondWord(line).View());
      Tell(observer, "EXCLUDEAREA", name.View());
    }
  }
}

// One line of the global loop, keywords in table order.
void ApplyGlobalLine(TextFile& file, ConfigLine& line,
                     ConverterSettings& settings,
                     GroupTemplateTable& templates,
                     SettingsObserver* observer) {
  ApplyPathLines(line, settings, observer);
  ApplySwitchLines(line, settings, observer);
  if (FindKeyword(line, "KEEPAREA", observer)) {
    settings.keep_area_count = static_cast<uint16_t>(SecondWordNumber(line));
    if (observer != nullptr) {
      Tell(observer, "KEEPAREA", std::to_string(settings.keep_area_count));
    }
  }
  ApplyExclusionLines(line, settings, observer);
  if (FindKeyword(line, ":BEGINGROUP", observer)) {
    ReadGroupBlock(file, line, templates, observer);
  }
}

// Appends the closing backslash when it is missing and fits.
void EndWithBackslash(CountedText<79>& path) {
  const std::string_view text = path.View();
  if (!text.empty() && text.back() == kBackslash) return;
  path.Assign(std::string(text) + kBackslash);
}

}  // namespace

void ReadSettings(Console& console, Files& files, ConverterSettings& settings,
                  GroupTemplateTable& templates, SettingsObserver* observer) {
  console.MoveCursor(kStageColumn, kStageRow);
  console.WriteText(kStageText);
  assert(settings.excluded_areas.entries != nullptr);
  ResetSettings(settings);
  templates.fill(GroupTemplate{});

  TextFile file = files.OpenText(kSettingsFile);
  ConfigLine line;
  do {
    ReadConfigLine(file, line, observer, LineContext::kGlobal);
    ApplyGlobalLine(file, line, settings, templates, observer);
  } while (!file.AtEnd());

  EndWithBackslash(settings.imail_path);
  EndWithBackslash(settings.marea_path);
  EndWithBackslash(settings.config_path);
  console.MoveCursor(kDoneColumn, kStageRow);
  console.WriteText(kDoneText);
  file.Close();
}

}  // namespace balvore
