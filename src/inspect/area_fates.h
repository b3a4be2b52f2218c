// The fate of every area of IMAIL.AR in a previewed run, as the run's own
// area import decided it. The areas after the last one the run reached are
// read for the listing only and marked as not reached, with the filter that
// would have held.
#pragma once

#include <cstdint>
#include <functional>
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
  uint8_t kind;  // a CONCORD AreaKind
  int base_type;
  bool reached;  // the run decided it; else it ended before this area
  // The first filter that held, or would have held for an area not reached;
  // kNone: written (or it would have been).
  AreaFilter filter;
  std::optional<int>
      record;  // written: its place in the new MAREAS.DAT, from 1

  Fate fate() const {
    if (!reached) return Fate::kNotReached;
    return record ? Fate::kWritten : Fate::kLeftOut;
  }
};

// Given to Run, keeps the fate of each area its area import reaches: its
// number, filter and record, 12 bytes an area. What the listing shows of
// an area besides (name, group, kind, base type) is read again from IMAIL.AR
// as the fates are gone through, so nothing of an area's texts stays in
// memory.
class AreaFates : public AreaObserver {
 public:
  void Decided(const AreaDecision& decision) override;

  // Adds the areas of IMAIL.AR (as `settings` name it, read from `fs`) that
  // follow the last one the run reached, as not reached, each with the first
  // filter of `settings` that holds for it. Adds nothing when the file cannot
  // be opened; a read that fails is an InspectError (exit code 3).
  void AddNotReached(FileSystem& fs, const ConverterSettings& settings);

  size_t size() const { return fates_.size(); }
  bool empty() const { return fates_.empty(); }

  // Calls `each` with the fate of every area in turn, the area's record of
  // IMAIL.AR (as `settings` name it, read from `fs`) read again for what the
  // fate shows of it. A read that fails is an InspectError (exit code 3).
  void ForEach(FileSystem& fs, const ConverterSettings& settings,
               const std::function<void(const AreaFate&)>& each) const;

  // The same without IMAIL.AR: the fates' numbers, filters and records
  // alone (the other members empty or 0).
  void ForEachBare(const std::function<void(const AreaFate&)>& each) const;

  // The number of the area written as `record`, 0 for none, for records
  // asked for in increasing order: `cursor` (0 at first) keeps the place.
  int AreaWrittenAs(int record, size_t& cursor) const;

 private:
  struct Compact {
    uint32_t number;
    int32_t record;  // 0: none
    AreaFilter filter;
    bool reached;
  };
  std::vector<Compact> fates_;
};

}  // namespace balvore::inspect
