// ImailAreaRecord: one 2228-byte record of IMAIL.AR, IMAIL's message areas.
//
// The file is a plain sequence of these records, no header or count. Only
// the fields below are read; every other byte is carried along and ignored.
//
//   offset width  field
//        0    51  AreaName           NUL-padded characters
//       51    61  AreaDescription    NUL-padded characters
//      112    64  AreaOrigin         NUL-padded characters
//      176     1  AreaGroup          0..255
//      177     1  AreaAka
//      228     1  AreaAttributes     low nibble: base type; bits 7, 5, 4: kind
//      229     1  AreaBoard
//      230    80  AreaPath           NUL-padded characters
//      311     1  AreaOptions        bit 3: hidden
//      314     1  AreaDayLimit
//      315     2  AreaMessageLimit
//      394     2  AreaReadLevel
//      396     2  AreaWriteLevel
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bytes.h"

namespace balvore {

struct ImailAreaRecord {
  static constexpr size_t kSize = 2228;

  static constexpr size_t kAreaName = 0;
  static constexpr size_t kAreaNameSize = 51;
  static constexpr size_t kAreaDescription = 51;
  static constexpr size_t kAreaDescriptionSize = 61;
  static constexpr size_t kAreaOrigin = 112;
  static constexpr size_t kAreaOriginSize = 64;
  static constexpr size_t kAreaGroup = 176;
  static constexpr size_t kAreaAka = 177;
  static constexpr size_t kAreaAttributes = 228;
  static constexpr size_t kAreaBoard = 229;
  static constexpr size_t kAreaPath = 230;
  static constexpr size_t kAreaPathSize = 80;
  static constexpr size_t kAreaOptions = 311;
  static constexpr size_t kAreaDayLimit = 314;
  static constexpr size_t kAreaMessageLimit = 315;
  static constexpr size_t kAreaReadLevel = 394;
  static constexpr size_t kAreaWriteLevel = 396;

  // Masks over AreaAttributes and AreaOptions. The kind patterns are mask
  // tests: a local or net area also matches the echo pattern.
  static constexpr uint8_t kBaseTypeMask = 0x0F;
  static constexpr uint8_t kEchoMask = 0x80;
  static constexpr uint8_t kLocalMask = 0x90;
  static constexpr uint8_t kNetMask = 0xA0;
  static constexpr uint8_t kHiddenMask = 0x08;

  std::span<const uint8_t, kAreaNameSize> AreaName() const {
    return Field<kAreaName, kAreaNameSize>();
  }
  std::span<const uint8_t, kAreaDescriptionSize> AreaDescription() const {
    return Field<kAreaDescription, kAreaDescriptionSize>();
  }
  std::span<const uint8_t, kAreaOriginSize> AreaOrigin() const {
    return Field<kAreaOrigin, kAreaOriginSize>();
  }
  std::span<const uint8_t, kAreaPathSize> AreaPath() const {
    return Field<kAreaPath, kAreaPathSize>();
  }
  uint8_t AreaGroup() const { return bytes[kAreaGroup]; }
  uint8_t AreaAka() const { return bytes[kAreaAka]; }
  uint8_t AreaAttributes() const { return bytes[kAreaAttributes]; }
  uint8_t AreaBoard() const { return bytes[kAreaBoard]; }
  uint8_t AreaOptions() const { return bytes[kAreaOptions]; }
  uint8_t AreaDayLimit() const { return bytes[kAreaDayLimit]; }
  uint16_t AreaMessageLimit() const { return Get16(bytes, kAreaMessageLimit); }
  uint16_t AreaReadLevel() const { return Get16(bytes, kAreaReadLevel); }
  uint16_t AreaWriteLevel() const { return Get16(bytes, kAreaWriteLevel); }

  // 0..15; 1, 3 and 4 have their own conversion rules, 2 and 15 are skipped.
  uint8_t ImailBaseType() const { return AreaAttributes() & kBaseTypeMask; }
  bool EchoPattern() const { return Matches(kEchoMask); }
  bool LocalPattern() const { return Matches(kLocalMask); }
  bool NetPattern() const { return Matches(kNetMask); }
  bool Hidden() const { return (AreaOptions() & kHiddenMask) == kHiddenMask; }

  std::array<uint8_t, kSize> bytes{};

 private:
  template <size_t kOffset, size_t kWidth>
  std::span<const uint8_t, kWidth> Field() const {
    return std::span<const uint8_t, kWidth>(bytes.data() + kOffset, kWidth);
  }
  bool Matches(uint8_t mask) const { return (AreaAttributes() & mask) == mask; }
};

}  // namespace balvore
