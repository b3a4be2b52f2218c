#include "inspect/sha256.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "inspect/sha256_hardware.h"
#include "platform/processor.h"

namespace balvore::inspect {
namespace {

constexpr uint32_t Rotate(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

// Big-endian, as the algorithm reads and writes its words.
uint32_t Load32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         p[3];
}

uint32_t Sigma0(uint32_t x) {
  return Rotate(x, 2) ^ Rotate(x, 13) ^ Rotate(x, 22);
}
uint32_t Sigma1(uint32_t x) {
  return Rotate(x, 6) ^ Rotate(x, 11) ^ Rotate(x, 25);
}
uint32_t SmallSigma0(uint32_t x) {
  return Rotate(x, 7) ^ Rotate(x, 18) ^ (x >> 3);
}
uint32_t SmallSigma1(uint32_t x) {
  return Rotate(x, 17) ^ Rotate(x, 19) ^ (x >> 10);
}

// One round. The eight working variables are not moved along: the caller
// passes them in rotated order, so only d and h (which become the new e and
// the new a) change.
inline void Round(uint32_t a, uint32_t b, uint32_t c, uint32_t& d, uint32_t e,
                  uint32_t f, uint32_t g, uint32_t& h, uint32_t k_plus_w) {
  h += Sigma1(e) + (g ^ (e & (f ^ g))) + k_plus_w;
  d += h;
  h += Sigma0(a) + ((a & b) | (c & (a | b)));
}

// The message schedule kept in 16 words: word i (16 and up) takes the place
// of word i - 16.
inline uint32_t Extend(uint32_t* w, int i) {
  w[i & 15] += SmallSigma1(w[(i + 14) & 15]) + w[(i + 9) & 15] +
               SmallSigma0(w[(i + 1) & 15]);
  return w[i & 15];
}

void PortableBlocks(uint32_t* state, const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = Load32(blocks + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Sixteen rounds from round r on, each word from `word(i)` (i of 0 to
    // 15: the block's own words, then the schedule's).
    const auto sixteen = [&](int r, auto word) {
      const uint32_t* k = kSha256RoundConstants.data() + r;
      Round(a, b, c, d, e, f, g, h, k[0] + word(0));
      Round(h, a, b, c, d, e, f, g, k[1] + word(1));
      Round(g, h, a, b, c, d, e, f, k[2] + word(2));
      Round(f, g, h, a, b, c, d, e, k[3] + word(3));
      Round(e, f, g, h, a, b, c, d, k[4] + word(4));
      Round(d, e, f, g, h, a, b, c, k[5] + word(5));
      Round(c, d, e, f, g, h, a, b, k[6] + word(6));
      Round(b, c, d, e, f, g, h, a, k[7] + word(7));
      Round(a, b, c, d, e, f, g, h, k[8] + word(8));
      Round(h, a, b, c, d, e, f, g, k[9] + word(9));
      Round(g, h, a, b, c, d, e, f, k[10] + word(10));
      Round(f, g, h, a, b, c, d, e, k[11] + word(11));
      Round(e, f, g, h, a, b, c, d, k[12] + word(12));
      Round(d, e, f, g, h, a, b, c, k[13] + word(13));
      Round(c, d, e, f, g, h, a, b, k[14] + word(14));
      Round(b, c, d, e, f, g, h, a, k[15] + word(15));
    };
    sixteen(0, [&w](int i) { return w[i]; });
    for (int r = 16; r < 64; r += 16) {
      sixteen(r, [&w](int i) { return Extend(w, i); });
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

Sha256Blocks BlocksOf(Sha256Engine engine) {
  switch (engine) {
    case Sha256Engine::kX86ShaExtensions:
      return kX86ShaBlocks;
    case Sha256Engine::kArmSha2:
      return kArmSha2Blocks;
    case Sha256Engine::kPortable:
      break;
  }
  return PortableBlocks;
}

Sha256Engine Fastest() {
  for (const Sha256Engine engine :
       {Sha256Engine::kX86ShaExtensions, Sha256Engine::kArmSha2}) {
    if (Sha256EngineRuns(engine)) return engine;
  }
  return Sha256Engine::kPortable;
}

Sha256Engine& EngineInUse() {
  static Sha256Engine engine = Fastest();
  return engine;
}

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      blocks_(BlocksOf(EngineInUse())) {}

void Sha256::Add(std::span<const uint8_t> bytes) {
  length_ += bytes.size();
  if (filled_ != 0) {
    const size_t take = std::min(bytes.size(), block_.size() - filled_);
    std::copy_n(bytes.begin(), take, block_.begin() + filled_);
    filled_ += take;
    bytes = bytes.subspan(take);
    if (filled_ < block_.size()) return;
    blocks_(state_.data(), block_.data(), 1);
    filled_ = 0;
  }
  // Whole blocks straight from the caller's bytes, the rest kept.
  const size_t whole = bytes.size() / block_.size();
  if (whole != 0) blocks_(state_.data(), bytes.data(), whole);
  bytes = bytes.subspan(whole * block_.size());
  std::copy(bytes.begin(), bytes.end(), block_.begin());
  filled_ = bytes.size();
}

std::string Sha256::Hex() {
  // The padding: a one bit, zeros, and the length in bits in the last eight
  // bytes of a block (of a second one when fewer than nine bytes are left).
  const uint64_t bits = length_ * 8;
  block_[filled_++] = 0x80;
  if (filled_ > 56) {
    std::fill(block_.begin() + filled_, block_.end(), 0);
    blocks_(state_.data(), block_.data(), 1);
    filled_ = 0;
  }
  std::fill(block_.begin() + filled_, block_.begin() + 56, 0);
  for (int i = 0; i < 8; ++i) {
    block_[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  }
  blocks_(state_.data(), block_.data(), 1);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (const uint32_t word : state_) {
    for (int shift = 28; shift >= 0; shift -= 4)
      hex += kDigits[(word >> shift) & 0xf];
  }
  return hex;
}

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  Sha256 digest;
  digest.Add(bytes);
  return digest.Hex();
}

bool Sha256EngineRuns(Sha256Engine engine) {
  switch (engine) {
    case Sha256Engine::kX86ShaExtensions:
      return kX86ShaBlocks != nullptr && ThisProcessor().x86_sha;
    case Sha256Engine::kArmSha2:
      return kArmSha2Blocks != nullptr && ThisProcessor().arm_sha2;
    case Sha256Engine::kPortable:
      break;
  }
  return true;
}

std::string_view Sha256EngineName(Sha256Engine engine) {
  switch (engine) {
    case Sha256Engine::kX86ShaExtensions:
      return "x86-sha";
    case Sha256Engine::kArmSha2:
      return "arm-sha2";
    case Sha256Engine::kPortable:
      break;
  }
  return "portable";
}

Sha256Engine UseSha256Engine(Sha256Engine engine) {
  assert(Sha256EngineRuns(engine));
  return std::exchange(EngineInUse(), engine);
}

}  // namespace balvore::inspect
