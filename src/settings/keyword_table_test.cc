// Each row of the keyword table can do what its kind of value asks: store
// what a line gives it, and show it again in a report.
#include "settings/keyword_table.h"

#include <gtest/gtest.h>

namespace balvore {
namespace {

bool Stores(const KeywordRow& row) {
  const KeywordField& field = row.field;
  switch (row.value) {
    case ValueKind::kSwitch:
      return field.turn_on != nullptr;
    case ValueKind::kNumber:
    case ValueKind::kYes:
      return field.number != nullptr;
    case ValueKind::kValueWord:
      return field.number != nullptr && row.words != nullptr;
    case ValueKind::kSecurity:
      return field.security != nullptr;
    case ValueKind::kGroupList:
      return true;  // into the block's selection, not a field
    case ValueKind::kPath:
    case ValueKind::kName:
    case ValueKind::kPassword:
    case ValueKind::kText:
    case ValueKind::kQuoted:
      return field.text != nullptr && field.capacity > 0;
  }
  return false;
}

// What check shows: every switch and path of the settings, every field of a
// group template.
bool Shows(const KeywordRow& row) {
  const KeywordField& field = row.field;
  switch (row.value) {
    case ValueKind::kSwitch:
      return field.on_in != nullptr;
    case ValueKind::kSecurity:
      return field.security_in != nullptr;
    case ValueKind::kPath:
    case ValueKind::kPassword:
    case ValueKind::kText:
    case ValueKind::kQuoted:
      return field.text_in != nullptr;
    case ValueKind::kNumber:
    case ValueKind::kYes:
    case ValueKind::kValueWord:
      return row.where == LineContext::kGlobal || field.number_in != nullptr;
    case ValueKind::kName:
    case ValueKind::kGroupList:
      return true;  // lists that check shows from the settings themselves
  }
  return false;
}

TEST(KeywordTableTest, EveryRowStoresAndShowsItsValue) {
  for (const KeywordRow& row : KeywordTable()) {
    EXPECT_TRUE(Stores(row)) << row.keyword;
    EXPECT_TRUE(Shows(row)) << row.keyword;
    if (row.value == ValueKind::kNumber) {
      EXPECT_NE(row.stored.bits, 0) << row.keyword;
      EXPECT_LE(row.range.min, row.range.max) << row.keyword;
    }
  }
}

}  // namespace
}  // namespace balvore
