// CONCORD's address records and the CONFIG.DAT regions around them.
//
// CONFIG.DAT, as far as the address import reads it:
//
//   file offset  length             region
//             0  66                 ConcordConfigHeader
//            66  10369              ConcordConfigBlock
//         10435  64 x LeadingCount  LeadingArray (carried over as it stands)
//             A  28 x AkaCount      AkaArray of ConcordAkaRecord (replaced)
//             B  to the end         ConfigTail (carried over as it stands)
//
//   header offset  width  field
//               8  word   FixedBlockLength (10369 in the layout handled)
//              10  word   ArraysLength = 64 x LeadingCount + 28 x AkaCount
//
//   file offset  width  field (inside the block)
//           853  byte   LeadingArrayCount (block offset 787)
//         10434  byte   AkaCount (block offset 10368, its last byte)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "common/record_field.h"
#include "imail/imail_cf.h"

namespace balvore {

// One entry of CONFIG.DAT's AkaArray.
struct ConcordAkaRecord {
  static constexpr size_t kSize = 28;

  using K = FieldKind;
  static constexpr RecordField kAkaName{"AkaName", 0, 16, K::kCountedText};
  static constexpr RecordField kAkaAddress{"AkaAddress", 16, 8,
                                           K::kNodeAddress};
  static constexpr RecordField kReserved{"Reserved", 24, 4, K::kZero};
  static constexpr std::array kFields{kAkaName, kAkaAddress, kReserved};

  std::array<uint8_t, kSize> bytes{};
};

static_assert(Contiguous(ConcordAkaRecord::kFields, ConcordAkaRecord::kSize));

// The regions of CONFIG.DAT and the fields the address import touches.
struct ConcordConfigLayout {
  static constexpr size_t kHeaderSize = 66;
  static constexpr size_t kFixedBlockLength = 8;  // header offset, word
  static constexpr size_t kArraysLength = 10;     // header offset, word

  static constexpr uint32_t kBlockOffset = 66;
  static constexpr size_t kBlockSize = 10369;
  // The only FixedBlockLength of the layout described here.
  static constexpr uint16_t kKnownFixedBlockLength = 10369;
  static constexpr uint32_t kLeadingArrayCount = 853;  // file offset, byte
  static constexpr uint32_t kAkaCount = 10434;         // file offset, byte
  static constexpr size_t kLeadingArrayCountInBlock =
      kLeadingArrayCount - kBlockOffset;
  static constexpr size_t kAkaCountInBlock = kAkaCount - kBlockOffset;

  static constexpr uint32_t kLeadingArray = 10435;
  static constexpr uint32_t kLeadingEntrySize = 64;

  // A: where AkaArray begins, in CONFIG.DAT and in CONFIG.TMP.
  static constexpr uint32_t AkaArrayStart(uint8_t leading_count) {
    return kLeadingArray + kLeadingEntrySize * leading_count;
  }
  // B: where ConfigTail begins in CONFIG.DAT.
  static constexpr uint32_t ConfigTailStart(uint8_t leading_count,
                                            uint8_t aka_count) {
    return AkaArrayStart(leading_count) + ConcordAkaRecord::kSize * aka_count;
  }
  static constexpr uint16_t ArraysLength(uint8_t leading_count,
                                         uint8_t aka_count) {
    return static_cast<uint16_t>(kLeadingEntrySize * leading_count +
                                 ConcordAkaRecord::kSize * aka_count);
  }
  // The layout check: the first bytes of CONFIG.DAT, as many as it has up
  // to kLayoutCheckSize, are of another layout when they hold a
  // FixedBlockLength other than the known one. A file too short to hold it
  // is let through, as its first read of the header fails anyway.
  static constexpr size_t kLayoutCheckSize = kFixedBlockLength + 2;
  static bool OtherLayout(std::span<const uint8_t> start) {
    return start.size() >= kLayoutCheckSize &&
           Get16(start, kFixedBlockLength) != kKnownFixedBlockLength;
  }
  // T: where ConfigTail goes in CONFIG.TMP.
  static constexpr uint32_t NewTailStart(uint16_t fixed_block_length,
                                         uint16_t arrays_length) {
    return kBlockOffset + uint32_t{fixed_block_length} + arrays_length;
  }
};

// The records for IMAIL's addresses in use, in AddressTable order.
struct AkaRecordList {
  static constexpr size_t kMaxRecords = ImailCfImage::kAddressCount;

  // A view into the list, so only of a list that outlives it.
  std::span<const ConcordAkaRecord> View() const&& = delete;
  std::span<const ConcordAkaRecord> View() const& {
    return std::span<const ConcordAkaRecord>(records.data(), count);
  }

  std::array<ConcordAkaRecord, kMaxRecords> records{};
  size_t count = 0;
};

// One ConcordAkaRecord per AddressTable entry in use (zone word not 0), in
// entry order. Its AkaAddress is the entry's 8 bytes unchanged. Its AkaName
// comes from the highest-numbered AddressNameTable record with a slot that
// holds the entry's number: the first 15 bytes of that record's AddressName
// as they stand (NUL bytes included) with length 15; with no such record the
// name is empty (length 0, 15 zero bytes). The last 4 bytes are zero.
AkaRecordList BuildAkaRecords(const ImailCfImage& image);

}  // namespace balvore
