// What the result warnings keep of each record: bytes read back as they
// were appended, on either side of the move to a temporary file, and the
// first record of each key found even when every key has one hash.
#include "inspect/result_store.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace balvore::inspect {
namespace {

TEST(SpilledBytesTest, ReadsBackEachPieceOnBothSidesOfTheMove) {
  SpilledBytes bytes;
  std::vector<uint64_t> offsets;
  std::vector<std::vector<uint8_t>> pieces;
  // Pieces of 1 to 999 bytes and now and then one larger than the memory's
  // share, 3 MB in all: the first kInMemory move to the file, the rest in
  // blocks, the large ones straight, and the last stay in memory.
  for (size_t i = 0; bytes.size() < 3'000'000; ++i) {
    std::vector<uint8_t> piece(i % 500 == 250 ? SpilledBytes::kInMemory + 7
                                              : 1 + i * 7919 % 999);
    for (size_t k = 0; k < piece.size(); ++k)
      piece[k] = static_cast<uint8_t>(i + k);
    offsets.push_back(bytes.size());
    bytes.Append(piece);
    pieces.push_back(std::move(piece));
  }
  EXPECT_TRUE(bytes.in_file());
  for (const size_t i : {size_t{0}, size_t{1}, size_t{250}, size_t{251},
                         pieces.size() / 2, pieces.size() - 1}) {
    std::vector<uint8_t> read(pieces[i].size());
    bytes.Read(offsets[i], read);
    EXPECT_EQ(read, pieces[i]) << "piece " << i;
  }
}

uint64_t OneHash(std::string_view) { return 7; }

struct TableCase {
  const char* name;
  FirstOfKey::Hash hash;
  // What the table is sized for first; none: it grows from empty.
  std::optional<std::pair<size_t, uint64_t>> reserved;
};

class FirstOfKeyTest : public ::testing::TestWithParam<TableCase> {};

// 2,000 records of 300 keys in turn, each record after the first 300 finds
// the record of its key among the first: with the table sized for them, and
// with one that grows past its keys and past its indexes, the keys of its
// records read back then; also when every key has one hash, so that only
// the keys tell the records apart.
TEST_P(FirstOfKeyTest, FindsTheFirstRecordOfEachKey) {
  FirstOfKey table(GetParam().hash);
  if (const auto reserved = GetParam().reserved)
    table.Reserve(reserved->first, reserved->second);
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < 2000; ++i) {
    keys.push_back("KEY." + std::to_string(i % 300));
    const std::optional<uint32_t> first =
        table.Find(keys.back(), i, [&](uint32_t index) -> const std::string& {
          EXPECT_LT(index, 300u);  // only the first of each key is held
          return keys[index];
        });
    if (i < 300) {
      EXPECT_FALSE(first) << i;
    } else {
      EXPECT_EQ(first, i % 300) << i;
    }
  }
}

constexpr TableCase kTables[] = {
    {"Grows", &FirstOfKey::DefaultHash, std::nullopt},
    {"GrowsOneHash", &OneHash, std::nullopt},
    {"Sized", &FirstOfKey::DefaultHash, std::pair<size_t, uint64_t>{300, 2000}},
    {"SizedOneHash", &OneHash, std::pair<size_t, uint64_t>{300, 2000}},
    {"SizedTooSmall", &FirstOfKey::DefaultHash,
     std::pair<size_t, uint64_t>{10, 100}},
    {"SizedTooSmallOneHash", &OneHash, std::pair<size_t, uint64_t>{10, 100}},
};

INSTANTIATE_TEST_SUITE_P(Tables, FirstOfKeyTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace balvore::inspect
