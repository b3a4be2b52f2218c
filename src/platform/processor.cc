// The processor's optional instructions: CPUID on x86-64 (any host), the
// kernel's hardware capabilities on 64-bit ARM Linux.
#include "platform/processor.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#elif defined(__aarch64__) && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace balvore {
namespace {

ProcessorFeatures Ask() {
  ProcessorFeatures features;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    const bool vector = (c & bit_SSSE3) && (c & bit_SSE4_1);
    if (vector && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
      features.x86_sha = (b & bit_SHA) != 0;
    }
  }
#elif defined(__aarch64__) && defined(__linux__)
  features.arm_sha2 = (getauxval(AT_HWCAP) & HWCAP_SHA2) != 0;
#endif
  return features;
}

}  // namespace

const ProcessorFeatures& ThisProcessor() {
  static const ProcessorFeatures features = Ask();
  return features;
}

}  // namespace balvore
