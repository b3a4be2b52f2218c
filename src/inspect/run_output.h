// What a previewed run leaves for CONCORD: MAREAS.DAT, and with IMPORTAKA
// CONFIG.DAT, read as the run left them on the overlay. preview --write
// stages them and the plan of preview --json holds them; both read them
// here, and only here, through the overlay's file operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "settings/converter_settings.h"
#include "settings/run_files.h"

namespace balvore::inspect {

// A data file a run that ends with 0 writes, by its names.
struct RunOutput {
  TargetFiles names;      // names.data: as the run names it
  std::string file_name;  // "MAREAS.DAT" or "CONFIG.DAT"
  bool config = false;
};

// MAREAS.DAT, and CONFIG.DAT first when the run imports addresses.
std::vector<RunOutput> RunOutputs(const ConverterSettings& settings);

// Hands the file `name` of `fs` to `take` a piece at a time, in order, each
// piece at most `piece` bytes. A file that cannot be opened or read is an
// InspectError (exit code 3).
void ReadPieces(FileSystem& fs, const std::string& name, size_t piece,
                const std::function<void(std::span<const uint8_t>)>& take);

// ReadPieces of what the previewed run left under `name`: on the overlay
// after the run, the run's own bytes, or the base's where the run left the
// file as it was.
inline void ReadAsLeft(
    FileSystem& overlay, const std::string& name,
    const std::function<void(std::span<const uint8_t>)>& take) {
  ReadPieces(overlay, name, 64 * 1024, take);
}

// Bytes as lower-case hexadecimal digits, and back; FromHex fails on an odd
// length or a character that is no digit.
std::string ToHex(std::span<const uint8_t> bytes);
[[nodiscard]] bool FromHex(std::string_view hex, std::vector<uint8_t>& bytes);

}  // namespace balvore::inspect
