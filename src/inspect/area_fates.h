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
// filter and whether it was reached, one byte an area. The area import
// tells every area in file order and writes its records one after another,
// so an area's number is its place and a written area's record follows
// from the first written one's. What the listing shows of an area besides
// (name, group, kind, base type) is read again from IMAIL.AR as the fates
// are gone through, so nothing of an area's texts stays in memory.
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
  static constexpr uint8_t kReached = 0x80;  // above the filter's bits
  static constexpr size_t kBlock = 64;

  void Push(AreaFilter filter, bool reached);
  bool Written(size_t i) const {
    return fates_[i] == (kReached | static_cast<uint8_t>(AreaFilter::kNone));
  }
  // The written areas before area `i` (from 0).
  uint32_t WrittenBefore(size_t i) const;
  AreaFate Bare(size_t i, uint32_t written_before) const;

  std::vector<uint8_t> fates_;  // each area's filter, kReached when reached
  // The written areas before each block of kBlock areas.
  std::vector<uint32_t> written_before_;
  uint32_t written_ = 0;
  int32_t first_record_ = 0;  // the first written area's
};

}  // namespace balvore::inspect
