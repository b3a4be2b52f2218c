#include "inspect/value_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace balvore::inspect {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(JsonKeyTest, LayoutNamesInSnakeCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"AreaName", "area_name"},
      {"Record", "record"},
      {"RecordMark1", "record_mark1"},
      {"ThirdNumberDiv100", "third_number_div100"},
      {"XMarks", "x_marks"},
      {"ArraysLengthMatches", "arrays_length_matches"},
      {"area_name", "area_name"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(JsonKey(name), key) << name;
  EXPECT_EQ(KeywordKey("USEDESCRIPTION"), "usedescription");
  EXPECT_EQ(ValueKey("status"), "status_value");
}

// Every set bit has a word: a named bit its own, the others each their
// hexadecimal value, so that no bit of a foreign file goes unseen.
TEST(FlagNamesTest, NamedBitsByWordTheRestByTheirHexValues) {
  EXPECT_THAT(AttributeFlagNames(0), IsEmpty());
  EXPECT_THAT(AttributeFlagNames(0x0003), ElementsAre("ACTIVE", "DELETE"));
  EXPECT_THAT(AttributeFlagNames(0x18FF),
              ElementsAre("ACTIVE", "DELETE", "TAGLINE", "ATTACHES", "SELECT",
                          "CTRLCHAR", "DEFAULT", "FORCE", "FOLLOW", "RECEIPT"));
  EXPECT_THAT(AttributeFlagNames(0x80000701),
              ElementsAre("ACTIVE", "0x00000100", "0x00000200", "0x00000400",
                          "0x80000000"));

  // The kind patterns are mask tests; the base type bits are no flags.
  EXPECT_THAT(ImailAttributeNames(0x95), ElementsAre("echo", "local"));
  EXPECT_THAT(ImailAttributeNames(0xB3), ElementsAre("echo", "local", "net"));
  EXPECT_THAT(ImailAttributeNames(0x80), ElementsAre("echo"));
  EXPECT_THAT(ImailAttributeNames(0x0F), IsEmpty());
  // Bit 4 or 5 without bit 7 matches no pattern; bit 6 is in none.
  EXPECT_THAT(ImailAttributeNames(0x34), ElementsAre("0x10", "0x20"));
  EXPECT_THAT(ImailAttributeNames(0xC1), ElementsAre("echo", "0x40"));

  EXPECT_THAT(ImailOptionNames(0x08), ElementsAre("hidden"));
  EXPECT_THAT(ImailOptionNames(0x0A), ElementsAre("hidden", "0x02"));
  EXPECT_EQ(JoinedNames(std::vector<std::string>{"echo", "local"}),
            "echo local");
  EXPECT_EQ(JoinedNames(std::vector<std::string>{}), "");
}

TEST(ValueWordsTest, TheWordsOfBalvoreCfgOrTheNumber) {
  EXPECT_EQ(StatusName(kStatusReadOnly), "RONLY");
  EXPECT_EQ(ReplyName(kReplyNormal), "NORMAL");
  EXPECT_EQ(UsersName(kUsersAsk), "ASK");
  EXPECT_EQ(StatusName(4), "4");
  EXPECT_EQ(AreaKindName(ConcordAreaRecord::kKindNet), "net");
  EXPECT_EQ(AreaKindName(9), "9");
}

}  // namespace
}  // namespace balvore::inspect
