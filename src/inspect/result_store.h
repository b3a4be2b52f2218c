// What the result warnings keep of each record while a run writes it: its
// texts in a file rather than in memory, and the first record of each name,
// short name and message base as a hash table of record indexes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/temporary_file.h"

namespace balvore::inspect {

// Bytes appended one piece after another and read back by their offset: in
// memory up to kInMemory, then in a temporary file (in memory still when
// the host gives none). A temporary file that fails once it holds some of
// the bytes is an InspectError (exit code 3).
class SpilledBytes {
 public:
  static constexpr size_t kInMemory = 1 << 20;

  uint64_t size() const { return in_file_ + memory_.size(); }
  bool in_file() const { return in_file_ != 0; }

  void Append(std::span<const uint8_t> bytes);
  // The bytes at `offset`, which were appended in one piece.
  void Read(uint64_t offset, std::span<uint8_t> out);

 private:
  void MoveToFile();

  std::vector<uint8_t> memory_;  // the bytes after those in the file
  std::unique_ptr<TemporaryFile> file_;
  uint64_t in_file_ = 0;
  bool in_memory_only_ = false;
};

// The first record of each key: an open-addressing table of a hash of the
// key and the record's index, 8 bytes a slot. Two keys of one hash are told
// apart by the records themselves, so a collision never makes two records
// equal.
class FirstOfKey {
 public:
  using Hash = uint32_t (*)(std::string_view key);
  static uint32_t DefaultHash(std::string_view key);

  explicit FirstOfKey(Hash hash = DefaultHash) : hash_(hash) {}

  // The index of the first record that had `key`; nothing when none did,
  // and then `index` is its first. `has_key(i)`: whether record i has it.
  template <typename HasKey>
  std::optional<uint32_t> Find(std::string_view key, uint32_t index,
                               HasKey&& has_key) {
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    const uint32_t hash = hash_(key);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.index == kEmpty) {
        slot = {hash, index};
        ++count_;
        return std::nullopt;
      }
      if (slot.hash == hash && has_key(slot.index)) return slot.index;
    }
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = kEmpty;
  };

  void Grow();

  Hash hash_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace balvore::inspect
