// Group blocks of BALVORE.CFG: a ":BEGINGROUP" line with group numbers, then
// keyword lines, through a line containing ":END".
//
// Every block starts from a copy of entry 0 and is stored into each group it
// names when it closes; a block that names group 0 is then copied into every
// group. Block keywords are found by case-sensitive substring search anywhere
// in the line, and every keyword found acts.
#pragma once

#include "files/checked_files.h"
#include "settings/group_template.h"
#include "settings/settings_line.h"
#include "settings/settings_observer.h"

namespace balvore {

// Sets `selected` from the words after the line's first word: each word's
// NumberFromText, low 8 bits, marks one group (-1 is 255, 256 and a word
// that is not a number are 0). The first word after the keyword is always
// taken, so a line without numbers selects group 0.
void ParseGroupList(const SettingsLine& line, SelectedGroups& selected);

// Applies the block keyword table to one block line, into `working`. May
// upper-case the whole line (STATUS, USERS, REPLY). `observer`, when given,
// is told the facts of the line's keywords.
void ApplyBlockLine(SettingsLine& line, GroupTemplate& working,
                    SettingsObserver* observer = nullptr);

// Called once the :BEGINGROUP line has selected `selected`. Reads the
// block's lines from `file` through its closing line (or to the end of the
// file, which also closes the block) and stores the result into `templates`.
// Afterwards `line` holds the last line read. `observer`, when given, is told
// every line read with its facts, and the block's end.
void ReadGroupBlock(TextFile& file, SettingsLine& line,
                    const SelectedGroups& selected,
                    GroupTemplateTable& templates,
                    SettingsObserver* observer = nullptr);

}  // namespace balvore
