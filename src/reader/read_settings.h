// ReadSettings: reads BALVORE.CFG from the current directory into the
// global settings and the group template table.
#pragma once

#include "console/console.h"
#include "files/checked_files.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/settings_observer.h"

namespace balvore {

// Shows the row-7 stage line, resets `settings` to its defaults (keeping the
// storage of settings.excluded_areas, which must be allocated, with count 0)
// and zero-fills `templates`, then reads every line of BALVORE.CFG: global
// keywords by substring search in table order, every keyword found acting,
// and each :BEGINGROUP line handed to ReadGroupBlock. Each path then ends in
// a backslash (an empty one becomes "\"). Shows ", Done." behind the stage
// line and closes the file. A missing or unreadable file ends the run.
// `observer`, when given, is told the facts of every line.
void ReadSettings(Console& console, CheckedFiles& files,
                  ConverterSettings& settings, GroupTemplateTable& templates,
                  SettingsObserver* observer = nullptr);

}  // namespace balvore
