/*
 * Reads one settings line and cleans it in place, reporting it to the observer, if there is one,
 * both as read and as cleaned.
 */
#include "reader/config_file.h"

#include <string_view>

#include "settings/words.h"

namespace balvore {

void ReadSettingsLine(TextFile& file, SettingsLine& line,
                      SettingsObserver* observer, LineContext context) {
  const size_t length = file.ReadLine(line);
  if (observer == nullptr) {
    CleanSettingsLine(line);
    return;
  }
  // Cleaning changes `line` itself, so the text as read needs a copy. The copy is a local: an
  // observer must not keep its view after the call.
  const SettingsLine read = line;
  CleanSettingsLine(line);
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
