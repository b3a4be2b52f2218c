#include "inspect/result_store.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <new>
#include <utility>

#include "inspect/inspect_error.h"

namespace balvore::inspect {

void SpilledBytes::Append(std::span<const uint8_t> bytes) {
  if (!in_memory_only_ && memory_.size() + bytes.size() > kInMemory) {
    if (!memory_.empty() && ToFile(memory_)) memory_.clear();
    // A piece larger than the memory's share goes straight to the file.
    if (bytes.size() > kInMemory && !in_memory_only_ && ToFile(bytes)) return;
  }
  memory_.insert(memory_.end(), bytes.begin(), bytes.end());
}

void SpilledBytes::Read(uint64_t offset, std::span<uint8_t> out) {
  if (offset >= in_file_) {
    const auto from =
        memory_.begin() + static_cast<std::ptrdiff_t>(offset - in_file_);
    std::copy_n(from, out.size(), out.begin());
  } else if (!file_->Read(offset, out)) {
    throw InspectError(kExitBadFile, "a temporary file cannot be read back");
  }
}

bool SpilledBytes::ToFile(std::span<const uint8_t> bytes) {
  if (!file_) file_ = std::make_unique<TemporaryFile>();
  if (!file_->ok() || !file_->Write(in_file_, bytes)) {
    if (in_file_ != 0)
      throw InspectError(kExitBadFile, "a temporary file cannot be written");
    in_memory_only_ = true;  // nothing is there yet: all stays in memory
    return false;
  }
  in_file_ += bytes.size();
  return true;
}

uint64_t FirstOfKey::DefaultHash(std::string_view key) {
  // The library's hash (32 bits on some hosts) spread over 64 bits.
  uint64_t z = std::hash<std::string_view>{}(key) + 0x9E3779B97F4A7C15;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

void FirstOfKey::Resize(size_t keys, uint64_t records) {
  // Home scales the hash's high 32 bits to the size: at most 2^32 slots.
  const uint64_t slots = std::max<uint64_t>(16, keys + keys / 3 + 1);
  if (slots > (uint64_t{1} << 32) || slots > slots_.max_size())
    throw std::bad_alloc();
  const int bits = std::min(32, static_cast<int>(std::bit_width(records)));
  index_mask_ = bits == 32 ? UINT32_MAX : (uint32_t{1} << bits) - 1;
  slots_.assign(static_cast<size_t>(slots), 0);
  count_ = 0;
}

void FirstOfKey::Place(uint64_t hash, uint32_t index) {
  size_t at = Home(hash);
  while (slots_[at] != 0) at = at + 1 == slots_.size() ? 0 : at + 1;
  slots_[at] = Tag(hash) | (index + 1);
  ++count_;
}

}  // namespace balvore::inspect
