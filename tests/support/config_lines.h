// A BALVORE.CFG line as the settings reader leaves it once read, for the
// tests of the code that takes values from such lines.
#pragma once

#include <string_view>

#include "settings/config_line.h"

namespace balvore::test {

inline ConfigLine Cleaned(std::string_view text) {
  ConfigLine line(text);
  CleanConfigLine(line);
  return line;
}

}  // namespace balvore::test
