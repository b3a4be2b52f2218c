#include "reader/config_file.h"

#include <string_view>

#include "settings/words.h"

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
  const std::string_view cleaned = line.View();
  observer->Line({.read = read.View(),
                  .cleaned = cleaned,
                  .length = length,
                  .context = context,
                  .first_word = FirstWordPlace(cleaned),
                  .second_word = SecondWordPlace(cleaned),
                  .tab_in_word = TabJoinsWords(cleaned)});
}

}  // namespace balvore
