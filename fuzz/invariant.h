// Invariant checks of the fuzz targets: a broken invariant is a finding, so
// it is reported on standard error and the process aborts, which both
// libFuzzer and the replay driver treat as a failed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "common/counted_text.h"

namespace balvore::fuzz {

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A CountedText<N> as stored at `offset` of a record: the length byte at
// most N and every character byte behind the length zero.
inline void RequireCountedText(std::span<const uint8_t> record, size_t offset,
                               size_t capacity, const char* what) {
  const size_t length = record[offset];
  Require(length <= capacity, what);
  for (size_t i = 1 + length; i <= capacity; ++i) {
    Require(record[offset + i] == 0, what);
  }
}

template <size_t N>
void RequireCountedText(const CountedText<N>& text, const char* what) {
  RequireCountedText(text.Bytes(), 0, N, what);
}

}  // namespace balvore::fuzz
