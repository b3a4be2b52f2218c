/*
 * Builds an IMAIL.CF image in memory from an ImailCf description. ImailCfFile starts with a zeroed
 * buffer of full size, writes the header bytes, places numbered addresses and name records at
 * computed offsets, and sets the final length last. Entry and record numbers count from 1, and a
 * number out of range throws std::invalid_argument.
 */
#include "sample/imail_cf_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/bytes.h"
#include "sample/put_char_field.h"

namespace balvore::sample {
namespace {

// The layout, written out here on its own so that tests of the reader's
// offsets do not merely repeat them.
constexpr size_t kVersionMajor = 0;
constexpr size_t kVersionMinor = 1;
constexpr size_t kConfigRevision = 2;
constexpr size_t kHeaderByte3 = 3;
// Fifty entries of 8 bytes fill 41 to 440, so the name table follows directly at 441.
constexpr size_t kAddressTable = 41;  // entry 1; 8 bytes each
constexpr size_t kNodeAddressSize = 8;
constexpr size_t kNameTable = 441;  // record 1; 171 bytes each
constexpr size_t kNameRecordSize = 171;
constexpr size_t kAddressNameSize = 21;
// Slots take one byte each: 121 + 50 = 171, exactly the end of the record.
constexpr size_t kAddressNumbers = 121;  // record offset of slot 1
constexpr size_t kSlotCount = 50;
constexpr size_t kSharedBasePath = 9401, kSharedBasePathSize = 80;
constexpr int kEntries = 50;

void CheckNumber(int number, const char* what) {
  if (number < 1 || number > kEntries) {
    throw std::invalid_argument(std::string(what) + " outside 1..50");
  }
}

void PutAddress(Bytes& file, const ImailCfAddress& entry) {
  // The check must precede the offset arithmetic, where an entry of 0 would give -1 and wrap to a
  // huge size_t.
  CheckNumber(entry.entry, "address entry");
  const size_t at = kAddressTable + kNodeAddressSize * (entry.entry - 1);
  Put16(file, at, entry.address.zone);
  Put16(file, at + 2, entry.address.net);
  Put16(file, at + 4, entry.address.node);
  Put16(file, at + 6, entry.address.point);
}

void PutName(Bytes& file, const ImailCfName& name) {
  CheckNumber(name.record, "name record");
  // A 51st slot would overwrite the first name byte of the next record.
  if (name.slots.size() > kSlotCount) {
    throw std::invalid_argument("more than 50 address slots");
  }
  // Record 3 starts at 441 + 171 * 2 = 783, so its slot 1 is at 904.
  const size_t at = kNameTable + kNameRecordSize * (name.record - 1);
  PutCharField(file, at, kAddressNameSize, name.name);
  std::copy(name.slots.begin(), name.slots.end(),
            file.begin() + at + kAddressNumbers);
}

}  // namespace

Bytes ImailCfFile(const ImailCf& cf) {
  Bytes file(kImailCfSize, 0);
  file[kVersionMajor] = cf.version_major;
  file[kVersionMinor] = cf.version_minor;
  file[kConfigRevision] = cf.config_revision;
  file[kHeaderByte3] = cf.header_byte3;
  for (const ImailCfAddress& entry : cf.addresses) PutAddress(file, entry);
  for (const ImailCfName& name : cf.names) PutName(file, name);
  PutCharField(file, kSharedBasePath, kSharedBasePathSize, cf.shared_base_path);
  // Resizing comes last because the writes above rely on the full-size buffer; a size of 100 keeps
  // just the first 100 bytes.
  file.resize(cf.size, 0);
  return file;
}

}  // namespace balvore::sample
