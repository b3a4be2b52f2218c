/*
 * Checks the little-endian Put and Get helpers against byte patterns written out by hand, then
 * against each other.
 */
#include "common/bytes.h"

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

namespace balvore {
namespace {

using Record = std::array<uint8_t, 8>;

TEST(BytesTest, PutWritesLittleEndianAtTheOffsetOnly) {
  Record record;
  record.fill(0xAA);
  Put8(record, 0, 0x7F);
  Put16(record, 1, 0x1234);
  // The three writes cover bytes 0, 1 to 2 and 3 to 6, so the filler 0xAA left in byte 7 shows
  // that none ran past its width.
  Put32(record, 3, 0x89ABCDEF);
  EXPECT_EQ(record, (Record{0x7F, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xAA}));
}

TEST(BytesTest, GetReadsHighBytesWithoutSignExtension) {
  struct Case {
    Record bytes;
    uint16_t word_at_1;
    uint32_t long_at_3;
  };
  // A byte widened as signed would set the bits above it: 0x80, 0x00 at offset 1 must give 0x0080,
  // not 0xFF80.
  const Case cases[] = {
      {{0, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0}, 0x1234, 0x89ABCDEF},
      {{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}, 0xFFFF, 0xFFFFFFFF},
      {{0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0}, 0x0080, 0x80000000},
      {{0, 0x00, 0x80, 0x80, 0x00, 0x00, 0x00, 0}, 0x8000, 0x00000080},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get16(c.bytes, 1), c.word_at_1);
    EXPECT_EQ(Get32(c.bytes, 3), c.long_at_3);
    EXPECT_EQ(Get8(c.bytes, 6), c.bytes[6]);
  }
}

TEST(BytesTest, PutThenGetRoundTrips) {
  for (const uint32_t value : {0u, 1u, 0xFFu, 0x100u, 0xFFFFu, 0x10000u,
                               0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    Record record{};
    // Offset 4 is the last one where four bytes still fit.
    Put32(record, 4, value);
    EXPECT_EQ(Get32(record, 4), value);
    Put16(record, 1, static_cast<uint16_t>(value));
    EXPECT_EQ(Get16(record, 1), static_cast<uint16_t>(value));
  }
}

}  // namespace
}  // namespace balvore
