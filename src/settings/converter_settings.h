// ConverterSettings: the global settings of BALVORE.CFG.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/counted_text.h"

namespace balvore {

enum class AreaLayout : uint8_t {
  kStandard,  // 344-byte MAREAS.DAT records
  kGamma2,    // 340-byte records, chosen by CREATEGAMMA2
};

// The EXCLUDEAREA names: at most 255, compared byte for byte with IMAIL's
// area names. The driver obtains the storage of all entries at start-up; the
// settings reader only fills them.
struct ExcludedAreas {
  static constexpr size_t kMaxEntries = 255;
  using Entries = std::array<CountedText<51>, kMaxEntries>;

  std::unique_ptr<Entries> entries;
  size_t count = 0;
};

struct ConverterSettings {
  CountedText<79> imail_path;   // IMAIL.CF, IMAIL.AR
  CountedText<79> marea_path;   // MAREAS.DAT, .TMP, .BAK
  CountedText<79> config_path;  // CONFIG.DAT, .TMP, .BAK
  bool use_description = false;
  bool no_hidden = false;
  bool no_net = false;
  bool no_local = false;
  bool no_echo = false;
  bool import_aka = false;
  bool no_backups = false;
  AreaLayout layout = AreaLayout::kStandard;
  uint16_t keep_area_count = 0;
  std::array<bool, 256> excluded_groups{};
  ExcludedAreas excluded_areas;
};

}  // namespace balvore
