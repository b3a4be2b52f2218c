// What the result warnings keep of each record while a run writes it: its
// texts in a file rather than in memory, and the first record of each name,
// short name and message base as a hash table of record indexes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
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
  static constexpr size_t kInMemory = 64 << 10;

  uint64_t size() const { return in_file_ + memory_.size(); }
  bool in_file() const { return in_file_ != 0; }

  void Append(std::span<const uint8_t> bytes);
  // The bytes at `offset`, which lie within one piece appended.
  void Read(uint64_t offset, std::span<uint8_t> out);

 private:
  // Puts `bytes` behind those in the file; false when they must stay in
  // memory, the host having given no file before any byte went there.
  bool ToFile(std::span<const uint8_t> bytes);

  std::vector<uint8_t> memory_;  // the bytes after those in the file
  std::unique_ptr<TemporaryFile> file_;
  uint64_t in_file_ = 0;
  bool in_memory_only_ = false;
};

// The first record of each key: an open-addressing table of 4-byte slots,
// each holding a record's index in its low bits and, above them, a tag of
// its key's hash; the rest of the hash places the slot. A tag that matches
// is confirmed by the record's own key, so a collision never makes two
// records equal. Sized once for what a run may write (Reserve), the table
// grows only past that, and then reads the keys of its records back.
class FirstOfKey {
 public:
  using Hash = uint64_t (*)(std::string_view key);
  static uint64_t DefaultHash(std::string_view key);

  explicit FirstOfKey(Hash hash = DefaultHash) : hash_(hash) {}

  // Room for `keys` keys of records indexed below `records`; before the
  // first Find.
  void Reserve(size_t keys, uint64_t records) {
    if (count_ == 0) Resize(keys, records);
  }

  // The index of the first record that had `key`; nothing when none did,
  // and then `index` is its first. `key_of(i)` gives the key of record i (a
  // text or a view of one) for the records the table holds.
  template <typename KeyOf>
  std::optional<uint32_t> Find(std::string_view key, uint32_t index,
                               KeyOf&& key_of) {
    if (index >= index_mask_ || 4 * (count_ + 1) > 3 * slots_.size())
      Grow(index, key_of);
    const uint64_t hash = hash_(key);
    const uint32_t tag = Tag(hash);
    for (size_t at = Home(hash);; at = at + 1 == slots_.size() ? 0 : at + 1) {
      const uint32_t slot = slots_[at];
      if (slot == 0) {
        slots_[at] = tag | (index + 1);
        ++count_;
        return std::nullopt;
      }
      if ((slot & ~index_mask_) != tag) continue;
      const uint32_t first = (slot & index_mask_) - 1;
      if (std::string_view(key_of(first)) == key) return first;
    }
  }

 private:
  // A fresh, empty table for `keys` keys at three quarters full, with room
  // in a slot for indexes below `records`.
  void Resize(size_t keys, uint64_t records);
  void Place(uint64_t hash, uint32_t index);

  template <typename KeyOf>
  void Grow(uint32_t index, KeyOf& key_of) {
    // An index takes at most 32 bits, and 0 marks an empty slot.
    if (index == UINT32_MAX) throw std::bad_alloc();
    size_t keys = 3 * slots_.size() / 4;
    if (4 * (count_ + 1) > 3 * slots_.size())
      keys = std::max<size_t>(64, 2 * keys);
    uint64_t records = index_mask_;
    if (index >= index_mask_)
      records = std::max<uint64_t>({64, 2 * records, uint64_t{index} + 1});
    const std::vector<uint32_t> old = std::move(slots_);
    const uint32_t old_mask = index_mask_;
    Resize(keys, records);
    for (const uint32_t slot : old) {
      if (slot == 0) continue;
      const uint32_t first = (slot & old_mask) - 1;
      Place(hash_(std::string_view(key_of(first))), first);
    }
  }

  size_t Home(uint64_t hash) const {
    // The high half of the hash scaled to the table's size.
    return static_cast<size_t>(((hash >> 32) * slots_.size()) >> 32);
  }
  uint32_t Tag(uint64_t hash) const {
    return index_mask_ == UINT32_MAX
               ? 0
               : static_cast<uint32_t>(hash) & ~index_mask_;
  }

  Hash hash_;
  std::vector<uint32_t> slots_;  // 0: empty; else tag | (index + 1)
  uint32_t index_mask_ = 0;      // the bits of a slot that hold the index
  size_t count_ = 0;
};

}  // namespace balvore::inspect
