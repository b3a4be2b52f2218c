// Arbitrary IMAIL.CF images through the address-record builder. Whatever the
// tables hold, there is one record per address in use, in table order, with
// the entry's address bytes, a name of length 0 or 15 and a zero end.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/bytes.h"
#include "concord/aka_records.h"
#include "fuzz/invariant.h"
#include "imail/imail_cf.h"

namespace balvore::fuzz {
namespace {

using Aka = ConcordAkaRecord;
using Image = ImailCfImage;

// The entries in use, read from the raw bytes: zone word not 0.
std::vector<int> EntriesInUse(const Image& image) {
  std::vector<int> entries;
  for (int n = 1; n <= Image::kAddressCount; ++n) {
    if (Get16(image.bytes, Image::AddressOffset(n)) != 0) entries.push_back(n);
  }
  return entries;
}

// For each address number, whether any AddressNumbers slot of any name
// record holds it.
std::array<bool, 256> Listed(const Image& image) {
  std::array<bool, 256> listed{};
  for (int n = 1; n <= Image::kAddressCount; ++n) {
    for (int k = 1; k <= Image::kAddressSlotCount; ++k) {
      listed[image.bytes[Image::AddressSlotOffset(n, k)]] = true;
    }
  }
  return listed;
}

void RequireRecord(const Aka& record, const Image& image, int entry,
                   bool listed) {
  const auto& bytes = record.bytes;
  const auto address = FieldBytes<Aka::kAkaAddress>(bytes);
  Require(std::equal(address.begin(), address.end(),
                     image.bytes.begin() + Image::AddressOffset(entry)),
          "address bytes are the entry's");
  const uint8_t length = bytes[Aka::kAkaName.offset];
  Require(length == 0 || length == Aka::kAkaName.size - 1,
          "name length 0 or 15");
  Require((length != 0) == listed,
          "a name exactly when a name record lists the entry");
  if (length == 0) {
    Require(std::all_of(bytes.begin() + 1, bytes.begin() + Aka::kAkaName.End(),
                        [](uint8_t b) { return b == 0; }),
            "an empty name has zero bytes");
  }
  const auto reserved = FieldBytes<Aka::kReserved>(bytes);
  Require(std::all_of(reserved.begin(), reserved.end(),
                      [](uint8_t b) { return b == 0; }),
          "last 4 bytes zero");
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  Image image;
  std::copy_n(data, std::min(size, Image::kSize), image.bytes.begin());
  const AkaRecordList list = BuildAkaRecords(image);
  const std::vector<int> in_use = EntriesInUse(image);
  Require(list.count <= AkaRecordList::kMaxRecords, "at most 50 records");
  Require(list.count == in_use.size(), "one record per address in use");
  const std::array<bool, 256> listed = Listed(image);
  for (size_t i = 0; i < list.count; ++i) {
    RequireRecord(list.records[i], image, in_use[i], listed[in_use[i]]);
  }
  return 0;
}
