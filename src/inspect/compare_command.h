// compare: two MAREAS files (MAREAS.BAK and MAREAS.DAT, say), their records
// paired by area name, or two CONFIG files, their address lists paired by
// address.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/decode.h"
#include "inspect/text_output.h"

namespace balvore::inspect {

struct CompareOptions {
  std::string old_file;
  std::string new_file;
  bool json = false;
  std::optional<AreaLayout> layout;  // both files; else each from its size
  // kMareas or kConfig for both files; else the kind their names tell.
  std::optional<FileKind> kind;
  bool show_secrets = false;  // a changed Password in the clear
};

// What pairs the records of one kind of file, and the names that show it.
struct Pairing {
  std::string_view key_field;       // the field that pairs: "Name"
  std::string_view position_field;  // the record's place, from 1: "Record"
  std::string_view key_json;        // "name"
  std::string_view position_json;   // "record"
  std::string_view records;         // "records"
};

// MAREAS records by area name; CONFIG addresses by address.
inline constexpr Pairing kAreaPairing{"Name", "Record", "name", "record",
                                      "records"};
inline constexpr Pairing kAddressPairing{"Address", "Number", "address",
                                         "number", "addresses"};

// Which record of OLD each record of NEW pairs with, by key: the k-th
// record of a key in NEW with the k-th of that key in OLD. Only OLD's keys
// are indexed, as hashes with their places, and each key is asked for again
// where it is needed, so neither file has to stand in memory.
inline constexpr uint32_t kUnpaired = UINT32_MAX;

struct KeyPairs {
  std::vector<uint32_t> old_of_new;  // per NEW record: OLD's, or kUnpaired
  std::vector<bool> old_paired;      // per OLD record
  size_t pairs = 0;
};

// The key of record `index` (from 0); the text it points to may be gone at
// the next call.
using KeyAt = std::function<std::string_view(size_t index)>;
using KeyHash = size_t (*)(std::string_view key);

size_t DefaultKeyHash(std::string_view key);

// More than kUnpaired - 1 records on a side is std::bad_alloc, as is an
// index that does not fit.
KeyPairs PairByKey(size_t old_count, const KeyAt& old_key, size_t new_count,
                   const KeyAt& new_key, KeyHash hash = DefaultKeyHash);

// Exit code 1 when anything was added, removed or changed; 2 when the two
// files are not of one kind, or of a kind compare does not take.
[[nodiscard]] int CompareCommand(const CompareOptions& options, Output& output);

}  // namespace balvore::inspect
