// SHA-256 blocks by the processor's own instructions. Each function is built
// for its instructions alone (a target attribute), so the rest of the
// program runs on processors without them; sha256.cc calls one only after
// the processor said it has them.
#include "inspect/sha256_hardware.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BALVORE_X86_SHA 1
#include <immintrin.h>
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#define BALVORE_ARM_SHA2 1
#include <arm_neon.h>
#endif

namespace balvore::inspect {
namespace {

#if BALVORE_X86_SHA
#define BALVORE_TARGET gnu::target("sha,sse4.1,ssse3"), gnu::always_inline

// The state is held as the instructions take it: A, B, E, F in one register
// and C, D, G, H in the other (the first word in the top lane; the names of
// the registers below read from the top lane down).

// Message words 4 * group to 4 * group + 3 of `block`, big-endian there.
[[BALVORE_TARGET]] inline __m128i Load(const uint8_t* block, int group) {
  const __m128i swap =
      _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  return _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * group)),
      swap);
}

// Four rounds of the message words `words` (group `group` of sixteen).
[[BALVORE_TARGET]] inline void FourRounds(__m128i& abef, __m128i& cdgh,
                                          __m128i words, int group) {
  const __m128i k_plus_w =
      _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                               kSha256RoundConstants.data() + 4 * group)));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k_plus_w);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k_plus_w, 0x0e));
}

// The next four words of the schedule in place of the oldest four; the
// others are the three groups after it, oldest first.
[[BALVORE_TARGET]] inline void Extend(__m128i& oldest, __m128i second,
                                      __m128i third, __m128i newest) {
  oldest =
      _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(oldest, second),
                                         _mm_alignr_epi8(newest, third, 4)),
                           newest);
}

[[gnu::target("sha,sse4.1,ssse3")]] void X86Blocks(uint32_t* state,
                                                   const uint8_t* blocks,
                                                   size_t count) {
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<__m128i*>(state));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<__m128i*>(state + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    __m128i m0 = Load(blocks, 0);
    FourRounds(abef, cdgh, m0, 0);
    __m128i m1 = Load(blocks, 1);
    FourRounds(abef, cdgh, m1, 1);
    __m128i m2 = Load(blocks, 2);
    FourRounds(abef, cdgh, m2, 2);
    __m128i m3 = Load(blocks, 3);
    FourRounds(abef, cdgh, m3, 3);
    for (int group = 4; group < 16; group += 4) {
      Extend(m0, m1, m2, m3);
      FourRounds(abef, cdgh, m0, group);
      Extend(m1, m2, m3, m0);
      FourRounds(abef, cdgh, m1, group + 1);
      Extend(m2, m3, m0, m1);
      FourRounds(abef, cdgh, m2, group + 2);
      Extend(m3, m0, m1, m2);
      FourRounds(abef, cdgh, m3, group + 3);
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state),
                   _mm_blend_epi16(feba, dchg, 0xf0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4),
                   _mm_alignr_epi8(dchg, feba, 8));
}
#undef BALVORE_TARGET
#endif

#if BALVORE_ARM_SHA2
#define BALVORE_TARGET gnu::target("+crypto"), gnu::always_inline

// Message words 4 * group to 4 * group + 3 of `block`, big-endian there.
[[BALVORE_TARGET]] inline uint32x4_t Load(const uint8_t* block, int group) {
  return vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(block + 16 * group)));
}

// Four rounds of the message words `words` (group `group` of sixteen).
[[BALVORE_TARGET]] inline void FourRounds(uint32x4_t& abcd, uint32x4_t& efgh,
                                          uint32x4_t words, int group) {
  const uint32x4_t k_plus_w =
      vaddq_u32(words, vld1q_u32(kSha256RoundConstants.data() + 4 * group));
  const uint32x4_t abcd_before = abcd;
  abcd = vsha256hq_u32(abcd, efgh, k_plus_w);
  efgh = vsha256h2q_u32(efgh, abcd_before, k_plus_w);
}

// The next four words of the schedule in place of the oldest four; the
// others are the three groups after it, oldest first.
[[BALVORE_TARGET]] inline void Extend(uint32x4_t& oldest, uint32x4_t second,
                                      uint32x4_t third, uint32x4_t newest) {
  oldest = vsha256su1q_u32(vsha256su0q_u32(oldest, second), third, newest);
}

[[gnu::target("+crypto")]] void ArmBlocks(uint32_t* state,
                                          const uint8_t* blocks, size_t count) {
  uint32x4_t abcd = vld1q_u32(state);
  uint32x4_t efgh = vld1q_u32(state + 4);
  for (; count > 0; --count, blocks += 64) {
    const uint32x4_t abcd_before = abcd;
    const uint32x4_t efgh_before = efgh;
    uint32x4_t m0 = Load(blocks, 0);
    FourRounds(abcd, efgh, m0, 0);
    uint32x4_t m1 = Load(blocks, 1);
    FourRounds(abcd, efgh, m1, 1);
    uint32x4_t m2 = Load(blocks, 2);
    FourRounds(abcd, efgh, m2, 2);
    uint32x4_t m3 = Load(blocks, 3);
    FourRounds(abcd, efgh, m3, 3);
    for (int group = 4; group < 16; group += 4) {
      Extend(m0, m1, m2, m3);
      FourRounds(abcd, efgh, m0, group);
      Extend(m1, m2, m3, m0);
      FourRounds(abcd, efgh, m1, group + 1);
      Extend(m2, m3, m0, m1);
      FourRounds(abcd, efgh, m2, group + 2);
      Extend(m3, m0, m1, m2);
      FourRounds(abcd, efgh, m3, group + 3);
    }
    abcd = vaddq_u32(abcd, abcd_before);
    efgh = vaddq_u32(efgh, efgh_before);
  }
  vst1q_u32(state, abcd);
  vst1q_u32(state + 4, efgh);
}
#undef BALVORE_TARGET
#endif

}  // namespace

#if BALVORE_X86_SHA
const Sha256Blocks kX86ShaBlocks = X86Blocks;
#else
const Sha256Blocks kX86ShaBlocks = nullptr;
#endif
#if BALVORE_ARM_SHA2
const Sha256Blocks kArmSha2Blocks = ArmBlocks;
#else
const Sha256Blocks kArmSha2Blocks = nullptr;
#endif

}  // namespace balvore::inspect
