// Puts a text into a fixed-size, NUL-padded character field of a record, as
// IMAIL's files hold names and paths. A longer text keeps its first `width`
// characters; the bytes behind a shorter one are left as they are (zero in
// a fresh record).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace balvore::sample {

inline void PutCharField(std::vector<uint8_t>& record, size_t offset,
                         size_t width, std::string_view text) {
  std::copy_n(text.begin(), std::min(width, text.size()),
              record.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace balvore::sample
