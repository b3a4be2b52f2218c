/*
 * Generates predictable MAREAS.DAT records whose bytes depend on position and seed, so that a
 * moved or altered record shows up in a comparison.
 */
#include "sample/mareas_writer.h"

#include "concord/concord_area.h"

namespace balvore::sample {

Bytes MareasRecordBytes(size_t index, AreaLayout layout, uint8_t seed) {
  Bytes record(LayoutOf(layout).record_size);
  const size_t number = index + 1;
  // Index 299 is number 300, stored as 44 and 1 (44 + 256).
  record[0] = static_cast<uint8_t>(number);
  record[1] = static_cast<uint8_t>(number >> 8);
  record[2] = seed;
  for (size_t j = 3; j < record.size(); ++j) {
    // The sum wraps: seed 250, index 4 and j 3 give 257, stored as 1.
    record[j] = static_cast<uint8_t>(seed + index + j);
  }
  return record;
}

Bytes MareasFile(size_t records, AreaLayout layout, uint8_t seed) {
  Bytes file;
  file.reserve(records * LayoutOf(layout).record_size);
  for (size_t i = 0; i < records; ++i) {
    const Bytes record = MareasRecordBytes(i, layout, seed);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace balvore::sample
