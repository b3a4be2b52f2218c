#include "reader/config_file.h"

namespace balvore {

void ReadConfigLine(TextFile& file, ConfigLine& line,
                    SettingsObserver* observer, LineContext context) {
  const size_t length = file.ReadLine(line);
  if (observer == nullptr) {
    CleanConfigLine(line);
    return;
  }
  const ConfigLine read = line;
  CleanConfigLine(line);
  observer->Line(read.View(), line.View(), length, context);
}

}  // namespace balvore
