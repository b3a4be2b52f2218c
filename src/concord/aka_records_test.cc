/*
 * Checks that BuildAkaRecords gives one record for each address whose zone is not 0, in entry
 * order, named by the highest-numbered name record that lists it. Each case describes its input as
 * an ImailCf, which is written out as file bytes, cut to an image and converted. The result is
 * compared byte for byte with records the sample writer makes from the expected names and
 * addresses, so name padding counts as well as text.
 */
#include "concord/aka_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample/config_dat_writer.h"
#include "sample/imail_cf_writer.h"

namespace balvore {
namespace {

using sample::Bytes;
using sample::ConcordAka;
using sample::ConcordAkaBytes;
using sample::ImailCf;
using sample::ImailCfFile;
using sample::NodeAddressWords;

// Only the first kSize bytes go into the image, so the sample file must be at least that long.
ImailCfImage ImageOf(const ImailCf& cf) {
  const Bytes file = ImailCfFile(cf);
  ImailCfImage image;
  std::copy_n(file.begin(), ImailCfImage::kSize, image.bytes.begin());
  return image;
}

// A 15-byte AkaName as the import stores it: the text, then NUL bytes.
std::string Name15(std::string_view text) {
  std::string name(text.substr(0, 15));
  name.resize(15, '\0');
  return name;
}

std::vector<Bytes> Built(const ImailCf& cf) {
  std::vector<Bytes> records;
  // Each record is copied into its own Bytes, so the result outlives the list and compares by
  // count, order and content.
  const AkaRecordList list = BuildAkaRecords(ImageOf(cf));
  for (const ConcordAkaRecord& record : list.View()) {
    records.emplace_back(record.bytes.begin(), record.bytes.end());
  }
  return records;
}

std::vector<Bytes> Expected(const std::vector<ConcordAka>& akas) {
  std::vector<Bytes> records;
  for (const ConcordAka& aka : akas) records.push_back(ConcordAkaBytes(aka));
  return records;
}

// kHome and kPoint differ in the last word alone, so a record that took the wrong one of the two
// shows. kOther carries 65535, the largest value a 16-bit word holds.
constexpr NodeAddressWords kHome{2, 280, 5555, 0};
constexpr NodeAddressWords kPoint{2, 280, 5555, 17};
constexpr NodeAddressWords kOther{39, 1, 65535, 1};

ImailCf AllFiftyInUse() {
  ImailCf cf;
  for (int i = 1; i <= 50; ++i) {
    const auto n = static_cast<uint16_t>(i);
    cf.addresses.push_back({i, {n, static_cast<uint16_t>(100 + n), n, 0}});
  }
  // Record 50 lists entry 50 in its slot 50 only: the outermost corner.
  std::vector<uint8_t> slots(50, 0);
  slots.back() = 50;
  cf.names = {{50, "Last", slots}};
  return cf;
}

std::vector<ConcordAka> AllFiftyRecords() {
  std::vector<ConcordAka> akas;
  // The addresses repeat those of AllFiftyInUse, so each record tells which entry it came from.
  // Only number 50 has a name, padded to 15 bytes; the others expect an empty one without padding.
  for (uint16_t n = 1; n <= 50; ++n) {
    akas.push_back({n == 50 ? Name15("Last") : "",
                    {n, static_cast<uint16_t>(100 + n), n, 0}});
  }
  return akas;
}

TEST(BuildAkaRecordsTest,
     OneRecordPerAddressInUseNamedByTheLastRecordListingIt) {
  struct Case {
    const char* what;
    ImailCf cf;
    std::vector<ConcordAka> expected;
  };
  // In the case of records 3 and 7, record 2 stands last: the record number decides, not the place
  // in the list. The NUL case passes its length, 17, since a plain literal would end at the NUL; 2
  // letters, the NUL and 12 more letters make the 15 bytes kept.
  const std::vector<Case> cases = {
      {"no address in use; zone 0 with other words set is not in use",
       {.addresses = {{1, {0, 280, 5555, 1}}, {50, {0, 0, 0, 9}}},
        .names = {{1, "Unused", {1, 50}}}},
       {}},
      {"all fifty in use, in entry order",  //
       AllFiftyInUse(), AllFiftyRecords()},
      {"entries 1, 2 and 5 in use: three records in that order",
       {.addresses = {{1, kHome},
                      {2, kPoint},
                      {3, {0, 1, 1, 1}},
                      {4, {0, 2, 2, 2}},
                      {5, kOther}}},
       {{"", kHome}, {"", kPoint}, {"", kOther}}},
      {"non-zero zone with zero net, node and point is in use",
       {.addresses = {{7, {3, 0, 0, 0}}}},
       {{"", {3, 0, 0, 0}}}},
      {"listed by records 3 and 7: record 7 wins, whichever slot",
       {.addresses = {{1, kHome}},
        .names = {{3, "Three", {1}},
                  {7, "Seven", {0, 0, 0, 0, 1}},
                  {2, "Two", {1}}}},
       {{Name15("Seven"), kHome}}},
      {"listed twice in one record, in its first and last slot",
       {.addresses = {{4, kHome}},
        .names = {{9, "Twice",
                   [] {
                     std::vector<uint8_t> slots(50, 0);
                     slots.front() = slots.back() = 4;
                     return slots;
                   }()}}},
       {{Name15("Twice"), kHome}}},
      {"listed by no record: empty name, other addresses still named",
       {.addresses = {{1, kHome}, {2, kPoint}}, .names = {{1, "Home", {1}}}},
       {{Name15("Home"), kHome}, {"", kPoint}}},
      {"three-letter name keeps length 15 with 12 NUL bytes",
       {.addresses = {{1, kHome}}, .names = {{50, "Abc", {1}}}},
       {{std::string("Abc") + std::string(12, '\0'), kHome}}},
      {"twenty-letter name keeps its first 15 bytes",
       {.addresses = {{1, kHome}}, .names = {{1, "ABCDEFGHIJKLMNOPQRST", {1}}}},
       {{"ABCDEFGHIJKLMNO", kHome}}},
      {"a NUL inside the name is kept as it stands",
       {.addresses = {{1, kHome}},
        .names = {{1, std::string("Ab\0cdefghijklmnop", 17), {1}}}},
       {{std::string("Ab\0cdefghijklmn", 15), kHome}}},
      {"slot values 0 and 51 to 255 list nothing",
       {.addresses = {{1, kHome}, {50, kPoint}},
        .names = {{5, "Stray", {0, 51, 52, 100, 255}}}},
       {{"", kHome}, {"", kPoint}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Built(c.cf), Expected(c.expected)) << c.what;
  }
}

}  // namespace
}  // namespace balvore
