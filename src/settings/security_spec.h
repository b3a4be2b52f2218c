// SecuritySpec: the 25-byte access specification of READSEC, WRITESEC and
// SYSOPSEC. The area conversion copies these bytes unchanged into every
// MAREAS.DAT record, so this layout is part of that file's format.
//
//   offset width  field
//        0     2  ThirdNumberDiv100  third number / 100, truncated, low 16 bits
//        2     1  SecondNumber       second number, low 8 bits
//        3     2  Level              first number (the level), low 16 bits
//        5    10  XMarks             80 bits: positions marked X
//       15    10  OMarks             80 bits: positions marked O
//
// Mark position p (1..80) is bit (p-1) mod 8 of byte (p-1) div 8 of a set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace balvore {

struct SecuritySpec {
  static constexpr size_t kSize = 25;
  static constexpr size_t kThirdNumberDiv100 = 0;
  static constexpr size_t kSecondNumber = 2;
  static constexpr size_t kLevel = 3;
  static constexpr size_t kXMarks = 5;
  static constexpr size_t kOMarks = 15;
  static constexpr size_t kMarkSetSize = 10;

  uint16_t Level() const { return Get16(bytes, kLevel); }
  void SetLevel(uint16_t level) { Put16(bytes, kLevel, level); }

  friend bool operator==(const SecuritySpec&, const SecuritySpec&) = default;

  std::array<uint8_t, kSize> bytes{};
};

}  // namespace balvore
