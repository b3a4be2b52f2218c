// The optional instructions of the processor the program runs on, for code
// that has a faster path where they are there.
#pragma once

namespace balvore {

struct ProcessorFeatures {
  // x86-64: the SHA extensions, with the SSSE3 and SSE4.1 instructions that
  // code using them needs too.
  bool x86_sha = false;
  // 64-bit ARM: the SHA-256 instructions of ARMv8.
  bool arm_sha2 = false;
};

// What this processor has, asked once; all false on other processors.
const ProcessorFeatures& ThisProcessor();

}  // namespace balvore
