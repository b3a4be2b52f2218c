/*
 * Replaces the caller's line with the next one, already cleaned.
 */
#include "settings/config_file.h"

namespace balvore {

void ReadConfigLine(TextFile& file, ConfigLine& line) {
  file.ReadLine(line);
  CleanConfigLine(line);
}

}  // namespace balvore
