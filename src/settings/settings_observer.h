// SettingsObserver: an optional listener to the reading of BALVORE.CFG. It is
// told each line, each keyword found in it and each value stored, so that a
// caller (the inspector) can explain what a file does. The converter passes
// none; every call below is then skipped.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "settings/config_line.h"

namespace balvore {

// Which keyword table a line is tested against.
enum class LineContext : uint8_t {
  kGlobal,  // the global settings loop
  kBlock,   // a line of a group block, its closing line included
};

class SettingsObserver {
 public:
  virtual ~SettingsObserver() = default;

  // A line was read. `read` is the line as read (its first 255 characters),
  // `cleaned` the same line after the comment was cut and the keyword
  // upper-cased; `length` counts every character the line had, also those
  // past the 255th that were skipped.
  virtual void Line(std::string_view read, std::string_view cleaned,
                    size_t length, LineContext context) = 0;
  // A keyword of the line's table was found at `position` of the line (as it
  // stood at that test) and acts.
  virtual void Keyword(std::string_view keyword, size_t position) = 0;
  // A keyword stored a value: the setting it names and what it now holds,
  // as text ("on", a number, a path, a group number).
  virtual void Stored(std::string_view setting, std::string_view value) = 0;
  // A group block ended, with the groups its :BEGINGROUP line selected;
  // `closed` is false when the file ended inside it.
  virtual void BlockEnded(const std::array<bool, 256>& selected,
                          bool closed) = 0;
};

// Finds `keyword` in `line` by case-sensitive substring search and, when it
// is there, tells `observer`.
inline bool FindKeyword(const ConfigLine& line, std::string_view keyword,
                        SettingsObserver* observer) {
  const size_t position = line.View().find(keyword);
  if (position == std::string_view::npos) return false;
  if (observer != nullptr) observer->Keyword(keyword, position);
  return true;
}

}  // namespace balvore
