// SHA-256 (FIPS 180-4), for the digests of a preview's plan: the files a
// run reads and the records it writes, so that verify can tell after the
// run whether it started from the same files and wrote what was planned.
// The digest is the one sha256sum prints, so a sysop can check it by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace balvore::inspect {

class Sha256 {
 public:
  Sha256();
  // Adds the next bytes of the message.
  void Add(std::span<const uint8_t> bytes);
  // The digest of everything added, as 64 lower-case hexadecimal digits.
  // The object is used up: add nothing after it.
  std::string Hex();

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  size_t filled_ = 0;    // bytes of block_ in use
  uint64_t length_ = 0;  // message bytes added
};

// The digest of `bytes` in one call.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace balvore::inspect
