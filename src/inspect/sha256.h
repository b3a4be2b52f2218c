// SHA-256 (FIPS 180-4), for the digests of a preview's plan: the files a
// run reads and the records it writes, so that verify can tell after the
// run whether it started from the same files and wrote what was planned.
// The digest is the one sha256sum prints, so a sysop can check it by hand.
//
// The blocks are compressed by the processor's SHA instructions where the
// build has code for them and the processor has them (x86-64, 64-bit ARM),
// chosen once at the first digest; otherwise by portable code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace balvore::inspect {

// The ways of compressing blocks.
enum class Sha256Engine { kPortable, kX86ShaExtensions, kArmSha2 };

// Compresses `count` 64-byte blocks at `blocks` into `state`.
using Sha256Blocks = void (*)(uint32_t* state, const uint8_t* blocks,
                              size_t count);

class Sha256 {
 public:
  // A digest by the engine in use now (see UseSha256Engine).
  Sha256();
  // Adds the next bytes of the message.
  void Add(std::span<const uint8_t> bytes);
  // The digest of everything added, as 64 lower-case hexadecimal digits.
  // The object is used up: add nothing after it.
  std::string Hex();

 private:
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  size_t filled_ = 0;    // bytes of block_ in use
  uint64_t length_ = 0;  // message bytes added
  Sha256Blocks blocks_;
};

// The digest of `bytes` in one call.
std::string Sha256Hex(std::span<const uint8_t> bytes);

// Whether this build has `engine` and this processor runs it (the portable
// one always).
bool Sha256EngineRuns(Sha256Engine engine);
// "portable", "x86-sha", "arm-sha2".
std::string_view Sha256EngineName(Sha256Engine engine);
// For the tests and the benchmark: digests begun from now on use `engine`,
// which must run here; returns the engine used until now. Without a call,
// digests use the fastest engine that runs.
Sha256Engine UseSha256Engine(Sha256Engine engine);

}  // namespace balvore::inspect
