// Little-endian fixed-width fields at byte offsets of a record.
//
// Every record that reaches a file is a byte array; these helpers read and
// write its 8-, 16- and 32-bit fields with shifts, so nothing depends on the
// host's byte order or alignment. The caller guarantees offset + width fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace balvore {

inline uint8_t Get8(std::span<const uint8_t> bytes, size_t offset) {
  return bytes[offset];
}

inline uint16_t Get16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t Get32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) |
         (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

inline void Put8(std::span<uint8_t> bytes, size_t offset, uint8_t value) {
  bytes[offset] = value;
}

inline void Put16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  bytes[offset + 2] = static_cast<uint8_t>(value >> 16);
  bytes[offset + 3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace balvore
