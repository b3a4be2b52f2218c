/*
 * Turns a block's lines into one working template and stores that into the selected groups. The
 * templates stay untouched until the reading loop ends.
 */
#include "reader/group_block.h"

#include <cstddef>
#include <string_view>

#include "reader/config_file.h"
#include "settings/keyword_reader.h"
#include "settings/keyword_table.h"

namespace balvore {

void ParseGroupList(const SettingsLine& line, SelectedGroups& selected) {
  SettingsLine copy = line;
  // The result of the row lookup is used unchecked, so the keyword table must keep its :BEGINGROUP
  // row.
  ReadValue(*FindKeywordRow(":BEGINGROUP"), copy, {.selected = &selected});
}

void ApplyBlockLine(SettingsLine& line, GroupTemplate& working,
                    SettingsObserver* observer) {
  ApplyKeywords(LineContext::kBlock, line, {.working = &working}, observer);
}

void ReadGroupBlock(TextFile& file, SettingsLine& line,
                    const SelectedGroups& selected,
                    GroupTemplateTable& templates, SettingsObserver* observer) {
  GroupTemplate working = templates[0];

  // The end of the file closes an unclosed block.
  bool closed = false;
  // With no lines left the loop never runs, and the selected groups become plain copies of entry
  // 0.
  while (!file.AtEnd()) {
    ReadSettingsLine(file, line, observer, LineContext::kBlock);
    ApplyBlockLine(line, working, observer);
    // Tested after the line is applied, so keywords on the closing line act too: ":ENDGROUP" also
    // sets the group field.
    if (line.View().find(kBlockEnd) != std::string_view::npos) {
      closed = true;
      break;
    }
  }
  if (observer != nullptr) observer->BlockEnded(selected, closed);
  for (size_t group = 0; group < templates.size(); ++group) {
    if (selected[group]) templates[group] = working;
  }
  // Entry 0 now equals the working template; it goes into every group.
  if (selected[0]) templates.fill(working);
}

}  // namespace balvore
