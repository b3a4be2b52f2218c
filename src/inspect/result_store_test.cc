// What the result warnings keep of each record: bytes read back as they
// were appended, on either side of the move to a temporary file, and the
// first record of each key found even when every key has one hash.
#include "inspect/result_store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace balvore::inspect {
namespace {

TEST(SpilledBytesTest, ReadsBackEachPieceOnBothSidesOfTheMove) {
  SpilledBytes bytes;
  std::vector<uint64_t> offsets;
  std::vector<std::vector<uint8_t>> pieces;
  // Pieces of 1 to 999 bytes, 3 MB in all: the first MiB moves to the file
  // whole, the rest in blocks, and the last stay in memory.
  for (size_t i = 0; bytes.size() < 3'000'000; ++i) {
    std::vector<uint8_t> piece(1 + i * 7919 % 999);
    for (size_t k = 0; k < piece.size(); ++k)
      piece[k] = static_cast<uint8_t>(i + k);
    offsets.push_back(bytes.size());
    bytes.Append(piece);
    pieces.push_back(std::move(piece));
  }
  EXPECT_TRUE(bytes.in_file());
  for (const size_t i :
       {size_t{0}, size_t{1}, pieces.size() / 2, pieces.size() - 1}) {
    std::vector<uint8_t> read(pieces[i].size());
    bytes.Read(offsets[i], read);
    EXPECT_EQ(read, pieces[i]) << "piece " << i;
  }
}

uint32_t OneHash(std::string_view) { return 7; }

class FirstOfKeyTest : public ::testing::TestWithParam<FirstOfKey::Hash> {};

// 2,000 records of 300 keys in turn: the table grows several times, and each
// record after the first 300 finds the record of its key among the first.
TEST_P(FirstOfKeyTest, FindsTheFirstRecordOfEachKey) {
  FirstOfKey table(GetParam());
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < 2000; ++i) {
    keys.push_back("KEY." + std::to_string(i % 300));
    const std::optional<uint32_t> first =
        table.Find(keys.back(), i,
                   [&](uint32_t index) { return keys[index] == keys.back(); });
    if (i < 300) {
      EXPECT_FALSE(first) << i;
    } else {
      EXPECT_EQ(first, i % 300) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hashes, FirstOfKeyTest,
                         ::testing::Values(&FirstOfKey::DefaultHash, &OneHash));

}  // namespace
}  // namespace balvore::inspect
