// IMAIL.AR from readable descriptions: each ImailArea names the fields the
// converter reads; every other byte of the 2228-byte record is zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample/sample_bytes.h"

namespace balvore::sample {

inline constexpr size_t kImailAreaSize = 2228;

struct ImailArea {
  std::string name{};         // 51 bytes; a longer text keeps its first 51
  std::string description{};  // 61 bytes
  std::string origin{};       // 64 bytes
  std::string path{};         // 80 bytes
  uint8_t group = 0;
  uint8_t aka = 0;
  // A base type and a kind, as ImailAreaLayout's masks read them.
  uint8_t attributes = 0;
  uint8_t board = 0;
  uint8_t options = 0;  // ImailAreaLayout::kHiddenMask: hidden
  uint8_t day_limit = 0;
  uint16_t message_limit = 0;
  uint16_t read_level = 0;
  uint16_t write_level = 0;
};

// One record: texts NUL-padded (a text that fills its field has no NUL).
Bytes ImailAreaBytes(const ImailArea& area);
// The records one after another, as IMAIL.AR holds them.
Bytes ImailArFile(const std::vector<ImailArea>& areas);

}  // namespace balvore::sample
