// The fate of every area of IMAIL.AR in a previewed run, as the run's own
// area import decided it. The areas after the last one the run reached are
// read for the listing only and marked as not reached, with the filter that
// would have held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "concord/area_record.h"
#include "convert/convert_areas.h"
#include "platform/file_system.h"
#include "settings/converter_settings.h"

namespace balvore::inspect {

enum class Fate : uint8_t { kWritten, kLeftOut, kNotReached };

struct AreaFate {
  int number;        // in IMAIL.AR, from 1
  std::string name;  // code page 437
  int group;
  uint8_t kind;      // a CONCORD AreaKind
  int base_type;
  bool reached;      // the run decided it; else it ended before this area
  // The first filter that held, or would have held for an area not reached;
  // kNone: written (or it would have been).
  AreaFilter filter;
  std::optional<int> record;  // written: its place in the new MAREAS.DAT, from 1

  Fate fate() const {
    if (!reached) return Fate::kNotReached;
    return record ? Fate::kWritten : Fate::kLeftOut;
  }
};

// Given to Run, keeps the fate of each area its area import reaches.
class AreaFates : public AreaObserver {
 public:
  void Decided(const AreaDecision& decision) override;

  // Adds the areas of IMAIL.AR (as `settings` name it, read from `fs`) that
  // follow the last one the run reached, as not reached, each with the first
  // filter of `settings` that holds for it. Adds nothing when the file cannot
  // be opened; a read that fails is an InspectError (exit code 3).
  void AddNotReached(FileSystem& fs, const ConverterSettings& settings);

  const std::vector<AreaFate>& fates() const { return fates_; }

 private:
  std::vector<AreaFate> fates_;
};

}  // namespace balvore::inspect
