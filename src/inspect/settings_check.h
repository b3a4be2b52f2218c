// SettingsCheck: BALVORE.CFG read by the converter's own reader with an
// observer, and what that reader reported: each line with the facts of its
// keywords and values, the blocks, the settings as they stand at the end,
// and the warnings drawn from those facts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/warning_codes.h"
#include "platform/file_system.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/keyword_table.h"
#include "settings/settings_observer.h"

namespace balvore::inspect {

// A ValueFact with the text it names kept.
struct ValueSeen {
  Place place;
  ReadAs read;
  int32_t number;
  size_t length;
  NumberWidth width;
  Fit fit;
  int64_t value;
  std::string text;  // code page 437
  bool from_imail;
};

// A keyword that acted, with what it read.
struct KeywordSeen {
  const KeywordRow* row;
  size_t position;
  Place word;
  Standing standing;
  const KeywordRow* value_of;  // kInsideValue: the first word's keyword
  std::vector<ValueSeen> values;
};

// A keyword whose letters stand in the line but that did not act.
struct IgnoredSeen {
  const KeywordRow* row;
  size_t position;
  IgnoredBecause why;
  Place word;
  Standing standing;
};

// What a keyword stored, as BALVORE.CFG would write it.
struct StoredValue {
  std::string setting;
  std::string value;  // code page 437
};

struct SettingsLine {
  int number;           // from 1
  std::string read;     // as read, at most 255 characters
  std::string cleaned;  // comment cut, keyword upper-cased
  size_t length;        // every character of the line
  LineContext context;
  Place first_word, second_word;
  bool tab_in_word;
  std::vector<KeywordSeen> keywords = {};  // in the order they acted
  std::vector<IgnoredSeen> ignored = {};
  std::vector<StoredValue> stored = {};
  bool closes_block = false;  // the line that closed a group block
};

struct GroupBlockSeen {
  int first_line;  // the :BEGINGROUP line
  int last_line;   // its closing line, or the last line of the file
  SelectedGroups selected;
  bool closed;
};

struct SettingsCheck {
  std::vector<SettingsLine> lines;
  std::vector<GroupBlockSeen> blocks;
  ConverterSettings settings;
  GroupTemplateTable templates{};
  // Each path as the last line that set it wrote it (before the closing
  // backslash was added), by keyword; a path no line set is not there.
  std::map<std::string, std::string, std::less<>> paths_written;
  std::vector<Warning> warnings;  // the lines' warnings, in line order
};

// Reads BALVORE.CFG from `fs` (its current directory) as the converter does
// and derives the warnings of its lines. A file that cannot be read is an
// InspectError with exit code 3 that calls it `shown_name`.
SettingsCheck CheckSettings(FileSystem& fs, std::string_view shown_name);

}  // namespace balvore::inspect
