// One line of BALVORE.CFG tested against the keyword table: the part both
// readers (global settings, group blocks) share.
#pragma once

#include "settings/keyword_fields.h"
#include "settings/keyword_table.h"
#include "settings/settings_line.h"
#include "settings/settings_observer.h"

namespace balvore {

// Tests `line` for the keyword of each row of `context`, in table order, by
// case-sensitive substring search; every keyword found acts on `target`
// through its row. A value-word row upper-cases the whole line for the rows
// after it. Returns true when a :BEGINGROUP row acted: its groups are then in
// target.selected and the caller reads the block. `observer`, when given, is
// told each keyword, each value and each keyword that did not act.
bool ApplyKeywords(LineContext context, SettingsLine& line,
                   const KeywordTarget& target, SettingsObserver* observer);

// Reads the value of `row` from `line` into `target`, as when its keyword is
// found there.
void ReadValue(const KeywordRow& row, SettingsLine& line,
               const KeywordTarget& target);

}  // namespace balvore
