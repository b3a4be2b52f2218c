// MAREAS.DAT stand-ins for the carry-over: records of a layout's size whose
// bytes tell the record's number and the file's seed, so a test can see
// which records were copied and that none was changed. The converter never
// looks inside a carried-over record, so the bytes need not be a real area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sample/sample_bytes.h"
#include "settings/converter_settings.h"

namespace balvore::sample {

// Record `index` (from 0), of the layout's record size: bytes 0-1 hold
// index + 1 (little-endian), byte 2 the seed, byte j from 3 on
// (seed + index + j) mod 256.
Bytes MareasRecordBytes(size_t index, AreaLayout layout, uint8_t seed);

// `records` such records, index 0 first.
Bytes MareasFile(size_t records, AreaLayout layout, uint8_t seed);

}  // namespace balvore::sample
