// IMAIL.CF from a readable description: the version header, the addresses,
// the address name records and SharedBasePath; every other byte is zero.
//
//   ImailCf cf;
//   cf.addresses = {{1, {2, 280, 5555, 0}}, {5, {2, 280, 5555, 7}}};
//   cf.names = {{3, "Home", {1, 5}}};  // record 3 lists entries 1 and 5
//   dir.Write("IM/IMAIL.CF", ImailCfFile(cf));
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sample/sample_bytes.h"

namespace balvore::sample {

inline constexpr size_t kImailCfSize = 12632;

struct NodeAddressWords {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
};

// AddressTable entry `entry` (1..50).
struct ImailCfAddress {
  int entry = 0;
  NodeAddressWords address{};
};

// AddressNameTable record `record` (1..50): the AddressName field (21 bytes,
// NUL-padded; a longer text keeps its first 21) and the AddressNumbers
// slots, slots[0] going to slot 1 (at most 50 values; the rest stay 0).
struct ImailCfName {
  int record = 0;
  std::string name{};
  std::vector<uint8_t> slots{};
};

struct ImailCf {
  uint8_t version_major = 1;
  uint8_t version_minor = 75;
  uint8_t config_revision = 5;
  uint8_t header_byte3 = 0;  // the fourth header byte, never interpreted
  std::vector<ImailCfAddress> addresses{};
  std::vector<ImailCfName> names{};
  std::string shared_base_path{};  // 80 bytes, NUL-padded
  // The file is cut to, or zero-filled up to, this many bytes.
  size_t size = kImailCfSize;
};

Bytes ImailCfFile(const ImailCf& cf);

}  // namespace balvore::sample
