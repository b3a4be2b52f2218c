#include "inspect/result_store.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "inspect/inspect_error.h"

namespace balvore::inspect {

void SpilledBytes::Append(std::span<const uint8_t> bytes) {
  memory_.insert(memory_.end(), bytes.begin(), bytes.end());
  if (memory_.size() > kInMemory && !in_memory_only_) MoveToFile();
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

void SpilledBytes::MoveToFile() {
  if (!file_) file_ = std::make_unique<TemporaryFile>();
  if (!file_->ok() || !file_->Write(in_file_, memory_)) {
    if (in_file_ != 0)
      throw InspectError(kExitBadFile, "a temporary file cannot be written");
    in_memory_only_ = true;  // nothing is there yet: all stays in memory
    return;
  }
  in_file_ += memory_.size();
  memory_.clear();
}

uint32_t FirstOfKey::DefaultHash(std::string_view key) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
}

void FirstOfKey::Grow() {
  std::vector<Slot> old = std::exchange(
      slots_, std::vector<Slot>(std::max<size_t>(64, 2 * slots_.size())));
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index == kEmpty) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].index != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace balvore::inspect
