/*
 * Lays out a whole configuration file in memory: a patterned front part with the named fields
 * written over it, then the address records, then the tail. The two start functions compute the
 * same borders from the same counts, so a test can find a region without searching for it.
 */
#include "sample/config_dat_writer.h"

#include <algorithm>
#include <stdexcept>

#include "common/bytes.h"

namespace balvore::sample {
namespace {

// The layout, written out here on its own so that tests of the reader's
// offsets do not merely repeat them.
constexpr size_t kFixedBlockLength = 8;  // header, word
constexpr size_t kArraysLength = 10;     // header, word
constexpr size_t kLeadingArrayCount = 853;
constexpr size_t kAkaCount = 10434;
constexpr size_t kLeadingArray = 10435;
constexpr size_t kLeadingEntrySize = 64;

constexpr size_t kAkaName = 0, kAkaNameCapacity = 15;
constexpr size_t kAkaAddress = 16;
constexpr size_t kAkaReserved = 24;

uint8_t AkaCountOf(const ConfigDat& dat) {
  // The count is stored in one byte, so 256 entries would wrap to 0.
  if (dat.akas.size() > 255) throw std::invalid_argument("AkaCount over 255");
  return static_cast<uint8_t>(dat.akas.size());
}

}  // namespace

Bytes ConcordAkaBytes(const ConcordAka& aka) {
  Bytes record(kConcordAkaSize, 0);
  // Cuts a long name instead of throwing; the bytes behind a short one stay zero.
  const size_t length = std::min(aka.name.size(), kAkaNameCapacity);
  record[kAkaName] = static_cast<uint8_t>(length);
  std::copy_n(aka.name.begin(), length, record.begin() + kAkaName + 1);
  Put16(record, kAkaAddress, aka.address.zone);
  Put16(record, kAkaAddress + 2, aka.address.net);
  Put16(record, kAkaAddress + 4, aka.address.node);
  Put16(record, kAkaAddress + 6, aka.address.point);
  Put32(record, kAkaReserved, aka.reserved);
  return record;
}

uint8_t ConfigDatPatternByte(uint32_t offset) {
  // The product wraps at 32 bits and its top byte is kept: offsets 0, 1 and 2 give 0x00, 0x9E and
  // 0x3C.
  return static_cast<uint8_t>((offset * 2654435761u) >> 24);
}

uint32_t ConfigDatAkaStart(const ConfigDat& dat) {
  // Two leading entries give 10435 + 2 * 64 = 10563.
  return static_cast<uint32_t>(kLeadingArray +
                               kLeadingEntrySize * dat.leading_count);
}

uint32_t ConfigDatTailStart(const ConfigDat& dat) {
  return ConfigDatAkaStart(dat) +
         static_cast<uint32_t>(kConcordAkaSize * AkaCountOf(dat));
}

Bytes ConfigDatFile(const ConfigDat& dat) {
  const uint8_t aka_count = AkaCountOf(dat);
  Bytes file(ConfigDatAkaStart(dat));
  // The pattern must come first, as it would overwrite the lengths and counts set below.
  for (uint32_t offset = 0; offset < file.size(); ++offset) {
    file[offset] = ConfigDatPatternByte(offset);
  }
  Put16(file, kFixedBlockLength, dat.fixed_block_length);
  // Two leading entries and one address give 2 * 64 + 28 = 156; a value set by the caller is
  // written even if it disagrees.
  Put16(file, kArraysLength,
        dat.arrays_length.value_or(
            static_cast<uint16_t>(kLeadingEntrySize * dat.leading_count +
                                  kConcordAkaSize * aka_count)));
  file[kLeadingArrayCount] = dat.leading_count;
  file[kAkaCount] = aka_count;
  for (const ConcordAka& aka : dat.akas) {
    const Bytes record = ConcordAkaBytes(aka);
    file.insert(file.end(), record.begin(), record.end());
  }
  file.insert(file.end(), dat.tail.begin(), dat.tail.end());
  return file;
}

}  // namespace balvore::sample
