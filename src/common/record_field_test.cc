/*
 * Checks the two table predicates on small field lists, then the accessors on a single record
 * filled with 0xAA, where a byte written outside a field would show.
 */
#include "common/record_field.h"

#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace balvore {
namespace {

using K = FieldKind;

// The accessors take a field as a reference template argument, which needs static storage, so
// these constants stand at namespace scope. Together they cover bytes 0 to 13 without a gap.
constexpr RecordField kByte{"Byte", 0, 1, K::kNumber};
constexpr RecordField kWord{"Word", 1, 2, K::kNumber};
constexpr RecordField kLong{"Long", 3, 4, K::kNumber};
constexpr RecordField kText{"Text", 7, 4, K::kCountedText};
constexpr RecordField kChars{"Chars", 11, 3, K::kCharField};

TEST(RecordFieldTest, TablesOutOfOrderOverlappingOrTooLongAreRejected) {
  struct Case {
    std::string what;
    std::array<RecordField, 2> fields;
    bool in_order_within_8;
    bool contiguous_to_6;
  };
  // In the case past the end, B stops at 2 + 7 = 9, beyond both limits. The empty field is refused
  // although its offsets would otherwise run cleanly from 0 to 6.
  const Case cases[] = {
      {"adjacent",
       {{{"A", 0, 2, K::kNumber}, {"B", 2, 4, K::kNumber}}},
       true,
       true},
      {"gap",
       {{{"A", 0, 2, K::kNumber}, {"B", 3, 3, K::kNumber}}},
       true,
       false},
      {"late start",
       {{{"A", 1, 2, K::kNumber}, {"B", 3, 3, K::kNumber}}},
       true,
       false},
      {"overlap",
       {{{"A", 0, 3, K::kNumber}, {"B", 2, 4, K::kNumber}}},
       false,
       false},
      {"out of order",
       {{{"B", 2, 4, K::kNumber}, {"A", 0, 2, K::kNumber}}},
       false,
       false},
      {"past the end",
       {{{"A", 0, 2, K::kNumber}, {"B", 2, 7, K::kNumber}}},
       false,
       false},
      {"empty field",
       {{{"A", 0, 0, K::kNumber}, {"B", 0, 6, K::kNumber}}},
       false,
       false},
  };
  for (const Case& c : cases) {
    // The 8 is an upper bound that the last field may fall short of, while the 6 below is the
    // exact byte where it must end.
    EXPECT_EQ(InOrderWithin(c.fields, 8), c.in_order_within_8) << c.what;
    EXPECT_EQ(Contiguous(c.fields, 6), c.contiguous_to_6) << c.what;
  }
}

TEST(RecordFieldTest, AccessorsReadAndWriteTheFieldsBytesOnly) {
  std::array<uint8_t, 15> record;
  record.fill(0xAA);
  PutField<kByte>(record, 0x7F);
  PutField<kWord>(record, 0x1234);
  PutField<kLong>(record, 0x89ABCDEF);
  PutFieldText<kText>(record, "abcdef");  // cut to the capacity of 3
  EXPECT_EQ(record, (std::array<uint8_t, 15>{0x7F, 0x34, 0x12, 0xEF, 0xCD, 0xAB,
                                             0x89, 3, 'a', 'b', 'c', 0xAA, 0xAA,
                                             0xAA, 0xAA}));
  EXPECT_EQ(GetField<kByte>(record), 0x7F);
  EXPECT_EQ(GetField<kWord>(record), 0x1234);
  EXPECT_EQ(GetField<kLong>(record), 0x89ABCDEFu);

  // The NUL in the middle must come back with the z behind it: these two accessors copy the full
  // width and do not stop at a NUL.
  const std::array<uint8_t, 3> chars = {'x', 0, 'z'};
  PutFieldBytes<kChars>(record, chars);
  const auto read = FieldBytes<kChars>(record);
  EXPECT_EQ(std::string(read.begin(), read.end()), std::string("x\0z", 3));
  EXPECT_EQ(record[14], 0xAA);
}

}  // namespace
}  // namespace balvore
