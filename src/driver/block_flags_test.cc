// From the keyword on a group block's line to its bit in the MAREAS.DAT
// record. The block reader (reader/) and the record builder (concord/) share
// nothing but the option table of settings/ and meet only in a run, so they
// are held to the same flags here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "concord/area_record.h"
#include "concord/concord_area.h"
#include "reader/group_block.h"
#include "settings/group_template.h"
#include "settings/settings_line.h"
#include "support/imail_area_record.h"

namespace balvore {
namespace {

uint32_t FlagsInRecord(const GroupTemplate& t) {
  ConcordAreaRecord record(LayoutOf(AreaLayout::kStandard));
  const std::array<uint8_t, 80> shared_base{};
  BuildAreaRecord(test::RecordOf({}), t, shared_base, false, record);
  return Get32(record.bytes, ConcordAreaRecord::kAttributeFlags.offset);
}

TEST(AttributeFlagsTest, EachYesKeywordSetsItsBit) {
  const std::pair<std::string_view, uint32_t> flags[] = {
      {"ACTIVE", 0x0001},   {"DELETE", 0x0002}, {"TAGLINE", 0x0004},
      {"ATTACHES", 0x0008}, {"SELECT", 0x0010}, {"CTRLCHAR", 0x0020},
      {"DEFAULT", 0x0040},  {"FORCE", 0x0080},  {"FOLLOW", 0x0800},
      {"RECEIPT", 0x1000}};
  GroupTemplate all;
  for (const auto& [keyword, bit] : flags) {
    GroupTemplate t;
    SettingsLine line(std::string(keyword) + " YES");
    ApplyBlockLine(line, t);
    ApplyBlockLine(line, all);
    EXPECT_EQ(FlagsInRecord(t), bit) << keyword;
  }
  EXPECT_EQ(AttributeFlags(all), 0x18FFu);
  EXPECT_EQ(AttributeFlags(GroupTemplate{}), 0u);
}

}  // namespace
}  // namespace balvore
