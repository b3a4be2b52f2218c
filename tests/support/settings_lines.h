// A BALVORE.CFG line as the settings reader leaves it once read, for the
// tests of the code that takes values from such lines.
#pragma once

#include <string_view>

#include "settings/settings_line.h"

namespace balvore::test {

inline SettingsLine Cleaned(std::string_view text) {
  SettingsLine line(text);
  CleanSettingsLine(line);
  return line;
}

}  // namespace balvore::test
