// MAREAS.DAT records from readable descriptions: CONCORD message areas with
// every field named, as a sysop sets them up or as a run should write them.
//
//   ConcordArea news{.attribute_flags = 0x0001, .base_type = 1,
//                    .path = "msgs\\news", .name = "Board news", ...};
//   dir.Write("MA/MAREAS.DAT", ConcordAreasFile({news}, 344));
//
// The offsets are written out here, apart from the converter's layout, so a
// test can hold the converter's output against bytes it did not make itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sample/sample_bytes.h"

namespace balvore::sample {

// A 25-byte security record (READSEC and the like): the level, the two
// further numbers (the third already divided by 100) and the ten bytes of
// each mark set, mark 1 being bit 0 of the first byte.
struct SecurityBytes {
  uint16_t level = 0;
  uint8_t second = 0;
  uint16_t third_div100 = 0;
  std::array<uint8_t, 10> x_marks{};
  std::array<uint8_t, 10> o_marks{};
};

// The fields of one CONCORD area record; a text longer than its field is a
// mistake of the caller and throws.
struct ConcordArea {
  uint32_t attribute_flags = 0;
  uint8_t base_type = 0;
  std::string path{};        // capacity 79
  std::string name{};        // 60
  std::string short_name{};  // 12
  std::string group_text{};  // 3
  std::string password{};    // 15
  uint8_t board = 0;
  uint8_t kind = 0;  // 0 local, 1 echo, 2 net
  uint8_t status = 0;
  uint8_t reply = 0;
  uint8_t users = 0;
  SecurityBytes read{};
  SecurityBytes write{};
  SecurityBytes sysop{};
  uint16_t days_old = 0;
  uint16_t days_received = 0;
  uint16_t max_messages = 0;
  uint8_t aka = 0;
  uint8_t char_table = 0;
  std::string origin{};  // 60
  uint16_t open_from = 0;
  uint16_t open_to = 0;
};

// The record in `record_size` bytes (344 standard, 340 Gamma 2), every byte
// that no field names zero.
Bytes ConcordAreaBytes(const ConcordArea& area, size_t record_size);

// The records one after another, as MAREAS.DAT holds them.
Bytes ConcordAreasFile(const std::vector<ConcordArea>& areas,
                       size_t record_size);

}  // namespace balvore::sample
