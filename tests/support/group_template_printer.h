// PrintTo for GroupTemplate, so that EXPECT_EQ on two templates shows both
// field by field when they differ.
#pragma once

#include <cstddef>
#include <ostream>

#include "settings/group_template.h"

namespace balvore {

// GoogleTest finds this by the namespace of its argument, so it must stay in the namespace of
// SecuritySpec. The bytes appear as decimal numbers with single spaces between, as in "10 0 5";
// without the cast they would print as characters.
inline void PrintTo(const SecuritySpec& spec, std::ostream* out) {
  const char* separator = "";
  for (const uint8_t byte : spec.bytes) {
    *out << separator << static_cast<int>(byte);
    separator = " ";
  }
}

// Writes one line with the fields in a fixed order, so that two templates can be compared by eye.
// Small numeric fields are cast to int to appear as numbers.
inline void PrintTo(const GroupTemplate& t, std::ostream* out) {
  *out << "{READSEC ";
  PrintTo(t.read_sec, out);
  *out << (t.read_sec_from_imail ? " (from IMAIL)" : "") << "; WRITESEC ";
  PrintTo(t.write_sec, out);
  *out << (t.write_sec_from_imail ? " (from IMAIL)" : "") << "; SYSOPSEC ";
  PrintTo(t.sysop_sec, out);
  *out << "; PASSWORD \"" << t.password.View() << "\"; STATUS "
       << static_cast<int>(t.status) << "; USERS " << static_cast<int>(t.users)
       << "; REPLY " << static_cast<int>(t.reply) << "; DAYSOLD " << t.days_old
       << "; DAYSRCVD " << static_cast<int>(t.days_rcvd) << "; MAXMSGS "
       << t.max_msgs << "; CHARTABLE " << static_cast<int>(t.char_table)
       << "; OPENFROM " << t.open_from << "; OPENTO " << t.open_to;
  // kYesOptions and t.options are read with the same index, so their orders must agree or a value
  // would appear under the wrong keyword.
  for (size_t i = 0; i < kOptionCount; ++i) {
    *out << "; " << kYesOptions[i].keyword << " "
         << static_cast<int>(t.options[i]);
  }
  *out << "; AKA " << t.aka << "; GROUP \"" << t.group.View() << "\"; ORIGIN \""
       << t.origin.View() << "\"}";
}

}  // namespace balvore
