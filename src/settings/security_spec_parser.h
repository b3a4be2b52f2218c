// ParseSecuritySpec: the value of a READSEC, WRITESEC or SYSOPSEC line.
//
// The value (the line from its second word on) is
//   level  second-number  third-number  mark-string
// with words separated by runs of blanks. The mark string is ten groups of
// eight marks, each group followed by one separator that is passed over
// unread: mark p (1..80) is the character at offset (p-1) + (p-1)/8 from
// the first character of the mark string. "X" marks go into XMarks, "O"
// marks into OMarks; any other character (lower case included) into neither.
#pragma once

#include <cstdint>

#include "settings/security_spec.h"
#include "settings/settings_line.h"

namespace balvore {

// Overwrites all 25 bytes of `spec` from the line's value and sets
// `from_imail` to 1 when the level is negative (else 0). Missing words read
// as 0; marks beyond the end of the line stay clear.
void ParseSecuritySpec(const SettingsLine& line, SecuritySpec& spec,
                       uint8_t& from_imail);

}  // namespace balvore
