// ImailAreaRecord: one 2228-byte record of IMAIL.AR, IMAIL's message areas.
//
// The file is a plain sequence of these records, no header or count. Only
// the fields below are read; every other byte is carried along and ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/record_field.h"

namespace balvore {

// The layout: the fields read, each named with its offset and width, and
// the masks over two of them.
struct ImailAreaLayout {
  static constexpr size_t kSize = 2228;

  using K = FieldKind;
  static constexpr RecordField kAreaName{"AreaName", 0, 51, K::kCharField};
  static constexpr RecordField kAreaDescription{"AreaDescription", 51, 61,
                                                K::kCharField};
  static constexpr RecordField kAreaOrigin{"AreaOrigin", 112, 64,
                                           K::kCharField};
  static constexpr RecordField kAreaGroup{"AreaGroup", 176, 1, K::kNumber};
  static constexpr RecordField kAreaAka{"AreaAka", 177, 1, K::kNumber};
  // Low nibble: the base type; bits 7, 5 and 4: the kind of area.
  static constexpr RecordField kAreaAttributes{"AreaAttributes", 228, 1,
                                               K::kNumber};
  static constexpr RecordField kAreaBoard{"AreaBoard", 229, 1, K::kNumber};
  static constexpr RecordField kAreaPath{"AreaPath", 230, 80, K::kCharField};
  // Bit 3: hidden.
  static constexpr RecordField kAreaOptions{"AreaOptions", 311, 1, K::kNumber};
  static constexpr RecordField kAreaDayLimit{"AreaDayLimit", 314, 1,
                                             K::kNumber};
  static constexpr RecordField kAreaMessageLimit{"AreaMessageLimit", 315, 2,
                                                 K::kNumber};
  static constexpr RecordField kAreaReadLevel{"AreaReadLevel", 394, 2,
                                              K::kNumber};
  static constexpr RecordField kAreaWriteLevel{"AreaWriteLevel", 396, 2,
                                               K::kNumber};

  // The fields the converter reads, in file order.
  static constexpr std::array kFields{
      kAreaName,      kAreaDescription, kAreaOrigin,       kAreaGroup,
      kAreaAka,       kAreaAttributes,  kAreaBoard,        kAreaPath,
      kAreaOptions,   kAreaDayLimit,    kAreaMessageLimit, kAreaReadLevel,
      kAreaWriteLevel};

  // Masks over AreaAttributes and AreaOptions. The kind patterns are mask
  // tests: a local or net area also matches the echo pattern.
  static constexpr uint8_t kBaseTypeMask = 0x0F;
  static constexpr uint8_t kEchoMask = 0x80;
  static constexpr uint8_t kLocalMask = 0x90;
  static constexpr uint8_t kNetMask = 0xA0;
  static constexpr uint8_t kHiddenMask = 0x08;
};

// One record where it lies: a view of its bytes in a buffer of the file, so
// the area import reads records in its read buffer without copying them.
struct ImailAreaView : ImailAreaLayout {
  explicit ImailAreaView(std::span<const uint8_t, kSize> record)
      : bytes(record) {}

  // What AreaAttributes and AreaOptions say. The base type is 0..15; 1, 3
  // and 4 have their own conversion rules, 2 and 15 are skipped.
  uint8_t ImailBaseType() const { return Attributes() & kBaseTypeMask; }
  bool EchoPattern() const { return Matches(kEchoMask); }
  bool LocalPattern() const { return Matches(kLocalMask); }
  bool NetPattern() const { return Matches(kNetMask); }
  bool Hidden() const {
    return (GetField<kAreaOptions>(bytes) & kHiddenMask) != 0;
  }

  std::span<const uint8_t, kSize> bytes;

 private:
  uint8_t Attributes() const { return GetField<kAreaAttributes>(bytes); }
  bool Matches(uint8_t mask) const { return (Attributes() & mask) == mask; }
};

// A record that holds its own bytes (a test's record, a fuzz input); it is
// read through its view, which it turns into wherever one is asked for.
struct ImailAreaRecord : ImailAreaLayout {
  ImailAreaView View() const { return ImailAreaView(bytes); }
  operator ImailAreaView() const { return View(); }

  std::array<uint8_t, kSize> bytes{};
};

static_assert(InOrderWithin(ImailAreaLayout::kFields, ImailAreaLayout::kSize));

}  // namespace balvore
