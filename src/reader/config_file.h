// BALVORE.CFG read line by line for both readers (global settings, group
// blocks): each line is cleaned as it is read.
#pragma once

#include "files/checked_files.h"
#include "settings/settings_line.h"
#include "settings/settings_observer.h"

namespace balvore {

// Reads the next line of BALVORE.CFG (empty text at the end of the file),
// then applies CleanSettingsLine. An observer is told the line and how it
// splits into words, read in `context`.
void ReadSettingsLine(TextFile& file, SettingsLine& line,
                      SettingsObserver* observer = nullptr,
                      LineContext context = LineContext::kGlobal);

}  // namespace balvore
