// Fixed-size character fields of IMAIL's records: the text is the bytes
// before the first NUL, or the whole field when it holds none.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/counted_text.h"

namespace balvore {

// The characters of the field as a view into it, for callers that only read
// them or store them into a text of their own.
inline std::string_view CharFieldText(std::span<const uint8_t> field) {
  const void* nul =
      field.empty() ? nullptr : std::memchr(field.data(), 0, field.size());
  const size_t length =
      nul == nullptr ? field.size()
                     : static_cast<size_t>(static_cast<const uint8_t*>(nul) -
                                           field.data());
  return std::string_view(reinterpret_cast<const char*>(field.data()), length);
}

// The same characters as a text of their own. Requires field.size() <= 255.
inline CountedText<255> TextFromCharField(std::span<const uint8_t> field) {
  return CountedText<255>(CharFieldText(field));
}

}  // namespace balvore
