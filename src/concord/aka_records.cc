#include "concord/aka_records.h"

#include <algorithm>

namespace balvore {
namespace {

constexpr int kAddressCount = ImailCfImage::kAddressCount;

// For each address number 1..50, the highest-numbered name record that lists
// it in any slot, or 0 when none does. Records are scanned in ascending
// order, so a later match overwrites an earlier one.
std::array<int, kAddressCount + 1> NamingRecords(const ImailCfImage& image) {
  std::array<int, kAddressCount + 1> naming{};
  for (int n = 1; n <= kAddressCount; ++n) {
    for (int k = 1; k <= ImailCfImage::kAddressSlotCount; ++k) {
      const uint8_t listed = image.AddressSlot(n, k);
      if (listed >= 1 && listed <= kAddressCount) naming[listed] = n;
    }
  }
  return naming;
}

ConcordAkaRecord AkaRecord(const ImailCfImage& image, int entry,
                           int naming_record) {
  using Aka = ConcordAkaRecord;
  Aka record;
  PutFieldBytes<Aka::kAkaAddress>(record.bytes, image.Address(entry));
  if (naming_record != 0) {
    // The name keeps all its 15 bytes, NULs included, behind length 15.
    constexpr size_t kNameLength = Aka::kAkaName.size - 1;
    const auto name = image.AddressName(naming_record);
    record.bytes[Aka::kAkaName.offset] = kNameLength;
    std::copy_n(name.begin(), kNameLength,
                record.bytes.begin() + Aka::kAkaName.offset + 1);
  }
  return record;
}

}  // namespace

AkaRecordList BuildAkaRecords(const ImailCfImage& image) {
  const auto naming = NamingRecords(image);
  AkaRecordList list;
  for (int entry = 1; entry <= kAddressCount; ++entry) {
    if (!image.AddressInUse(entry)) continue;
    list.records[list.count++] = AkaRecord(image, entry, naming[entry]);
  }
  return list;
}

}  // namespace balvore
