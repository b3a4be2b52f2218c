// IMAIL.CF as the converter reads it: the 4-byte version header and the
// ImailCfImage, the first 12632 bytes of the file.
//
//   image offset  width  field
//              0      4  version header again (not read from the image)
//             41    400  AddressTable: 50 NodeAddress entries (zone, net,
//                        node, point; 8 bytes), entry n at 33 + 8n
//            441   8550  AddressNameTable: 50 AddressNameRecord entries of
//                        171 bytes, entry n at 270 + 171n
//           9401     80  SharedBasePath, NUL-padded characters
//
//   AddressNameRecord  offset  width  field
//                           0     21  AddressName, NUL-padded characters
//                         121     50  AddressNumbers: slot k at 120 + k
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bytes.h"

namespace balvore {

struct ImailCfHeader {
  static constexpr size_t kSize = 4;
  static constexpr size_t kVersionMajor = 0;
  static constexpr size_t kVersionMinor = 1;
  static constexpr size_t kConfigRevision = 2;
  // The only configuration revision the converter reads.
  static constexpr uint8_t kSupportedRevision = 5;

  uint8_t VersionMajor() const { return bytes[kVersionMajor]; }
  uint8_t VersionMinor() const { return bytes[kVersionMinor]; }
  uint8_t ConfigRevision() const { return bytes[kConfigRevision]; }
  // The revision gate: only this revision is read, whatever the version.
  bool RevisionSupported() const {
    return ConfigRevision() == kSupportedRevision;
  }

  std::array<uint8_t, kSize> bytes{};
};

struct ImailCfImage {
  static constexpr size_t kSize = 12632;
  static constexpr int kAddressCount = 50;  // entries numbered 1..50
  static constexpr size_t kNodeAddressSize = 8;
  static constexpr size_t kAddressNameRecordSize = 171;
  static constexpr size_t kAddressNameSize = 21;
  static constexpr int kAddressSlotCount = 50;  // slots numbered 1..50
  static constexpr size_t kSharedBasePath = 9401;
  static constexpr size_t kSharedBasePathSize = 80;

  static constexpr size_t AddressOffset(int n) { return 33 + 8 * n; }
  static constexpr size_t AddressNameRecordOffset(int n) {
    return 270 + 171 * n;
  }
  static constexpr size_t AddressSlotOffset(int n, int k) {
    return AddressNameRecordOffset(n) + 120 + k;
  }

  // AddressTable entry n: the 8 bytes of its NodeAddress.
  std::span<const uint8_t, kNodeAddressSize> Address(int n) const {
    return std::span<const uint8_t, kNodeAddressSize>(
        bytes.data() + AddressOffset(n), kNodeAddressSize);
  }
  // An entry is in use when its zone word is not 0.
  bool AddressInUse(int n) const { return Get16(bytes, AddressOffset(n)) != 0; }
  // AddressNameTable entry n: its 21-byte AddressName field.
  std::span<const uint8_t, kAddressNameSize> AddressName(int n) const {
    return std::span<const uint8_t, kAddressNameSize>(
        bytes.data() + AddressNameRecordOffset(n), kAddressNameSize);
  }
  // AddressNameTable entry n, AddressNumbers slot k.
  uint8_t AddressSlot(int n, int k) const {
    return bytes[AddressSlotOffset(n, k)];
  }
  std::span<const uint8_t, kSharedBasePathSize> SharedBasePath() const {
    return std::span<const uint8_t, kSharedBasePathSize>(
        bytes.data() + kSharedBasePath, kSharedBasePathSize);
  }

  std::array<uint8_t, kSize> bytes{};
};

}  // namespace balvore
