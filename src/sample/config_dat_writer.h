// CONFIG.DAT from a readable description, and CONCORD address records.
//
//   ConfigDat dat;
//   dat.leading_count = 2;                        // two 64-byte entries
//   dat.akas = {{"Old", {1, 2, 3, 0}, 0xEEEEEEEE}};
//   dat.tail = Bytes{'T', 'A', 'I', 'L'};
//   dir.Write("CF/CONFIG.DAT", ConfigDatFile(dat));
//
// Every byte of the header, the fixed block and the leading entries that no
// field names holds ConfigDatPatternByte(its file offset), so a byte copied
// from a wrong place, or not copied at all, shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sample/imail_cf_writer.h"
#include "sample/sample_bytes.h"

namespace balvore::sample {

inline constexpr size_t kConcordAkaSize = 28;
inline constexpr uint16_t kConfigFixedBlockLength = 10369;

// One 28-byte ConcordAkaRecord. The name's length byte is name.size() (at
// most 15; a longer name keeps its first 15), so a name with NUL bytes in it
// keeps them. `reserved` fills record bytes 24-27.
struct ConcordAka {
  std::string name{};
  NodeAddressWords address{};
  uint32_t reserved = 0;
};

Bytes ConcordAkaBytes(const ConcordAka& aka);

struct ConfigDat {
  uint16_t fixed_block_length = kConfigFixedBlockLength;  // header bytes 8-9
  // Header bytes 10-11; unset, the value that fits leading_count and akas.
  std::optional<uint16_t> arrays_length{};
  uint8_t leading_count = 0;  // LeadingArrayCount: that many 64-byte entries
  std::vector<ConcordAka> akas{};  // AkaArray; AkaCount is its size (<= 255)
  Bytes tail{};                    // ConfigTail, behind AkaArray
};

Bytes ConfigDatFile(const ConfigDat& dat);

// The filler of the unnamed header, block and leading-entry bytes: a hash of
// the offset, so that neighbouring bytes and regions differ.
uint8_t ConfigDatPatternByte(uint32_t offset);

// A: where AkaArray begins. B: where ConfigTail begins.
uint32_t ConfigDatAkaStart(const ConfigDat& dat);
uint32_t ConfigDatTailStart(const ConfigDat& dat);

}  // namespace balvore::sample
