// CountedText<N>: a length byte followed by N character bytes.
//
// This is the form of every settings value, path and record string, in memory
// and in the file records that hold one (N + 1 bytes). Storing a longer text
// keeps its first N characters; the character bytes behind the length are
// always zero, so a record built from a CountedText has no stale bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace balvore {

template <size_t N>
class CountedText {
  static_assert(N >= 1 && N <= 255, "the length is one byte");

 public:
  static constexpr size_t kCapacity = N;
  static constexpr size_t kSize = N + 1;

  CountedText() = default;
  explicit CountedText(std::string_view text) { Assign(text); }

  // Stores the first N characters of text.
  void Assign(std::string_view text) {
    const size_t length = std::min(text.size(), N);
    bytes_.fill(0);
    bytes_[0] = static_cast<uint8_t>(length);
    if (length != 0) std::memcpy(bytes_.data() + 1, text.data(), length);
  }

  // Keeps the first `length` characters (no-op when already shorter).
  void Truncate(size_t length) {
    if (length >= Length()) return;
    std::fill(bytes_.begin() + 1 + static_cast<std::ptrdiff_t>(length),
              bytes_.end(), uint8_t{0});
    bytes_[0] = static_cast<uint8_t>(length);
  }

  size_t Length() const { return bytes_[0]; }
  bool Empty() const { return bytes_[0] == 0; }

  std::string_view View() const {
    return {reinterpret_cast<const char*>(bytes_.data() + 1), Length()};
  }

  // The characters of the text, for in-place changes (upper-casing).
  std::span<uint8_t> MutableChars() { return {bytes_.data() + 1, Length()}; }

  // All N + 1 bytes, as they are stored in a record.
  const std::array<uint8_t, N + 1>& Bytes() const { return bytes_; }

  // Copies the N + 1 bytes into record at offset.
  void StoreAt(std::span<uint8_t> record, size_t offset) const {
    std::copy(bytes_.begin(), bytes_.end(), record.begin() + offset);
  }

  friend bool operator==(const CountedText&, const CountedText&) = default;

 private:
  std::array<uint8_t, N + 1> bytes_{};
};

}  // namespace balvore
