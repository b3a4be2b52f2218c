#include "inspect/area_fates.h"

#include "common/char_field.h"
#include "common/record_field.h"
#include "inspect/imail_areas.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

AreaFate FateOf(int number, ImailAreaView area, bool reached, AreaFilter filter,
                int record) {
  return {number,
          std::string(
              CharFieldText(FieldBytes<ImailAreaView::kAreaName>(area.bytes))),
          GetField<ImailAreaView::kAreaGroup>(area.bytes),
          AreaKind(area),
          area.ImailBaseType(),
          reached,
          filter,
          record == 0 ? std::nullopt : std::optional<int>(record)};
}

}  // namespace

void AreaFates::Decided(const AreaDecision& decision) {
  const bool written = decision.filter == AreaFilter::kNone;
  fates_.push_back({static_cast<uint32_t>(decision.number),
                    written ? static_cast<int32_t>(decision.record) : 0,
                    decision.filter, true});
}

void AreaFates::AddNotReached(FileSystem& fs,
                              const ConverterSettings& settings) {
  const AreaFilters filters(settings);
  const size_t reached = fates_.size();
  // An IMAIL.AR that does not open has no area left to list.
  static_cast<void>(ForEachImailArea(
      fs, RunFilesOf(settings).imail_ar,
      [&](const ImailAreaView& area) {
        const auto number = static_cast<uint32_t>(fates_.size()) + 1;
        fates_.push_back({number, 0, filters.FirstHolding(area), false});
      },
      reached));
}

void AreaFates::ForEach(
    FileSystem& fs, const ConverterSettings& settings,
    const std::function<void(const AreaFate&)>& each) const {
  if (fates_.empty()) return;
  size_t next = 0;
  // An IMAIL.AR that no longer opens has no area left to show.
  static_cast<void>(ForEachImailArea(
      fs, RunFilesOf(settings).imail_ar, [&](const ImailAreaView& area) {
        if (next == fates_.size()) return;  // a record added since the run
        const Compact& fate = fates_[next++];
        each(FateOf(static_cast<int>(fate.number), area, fate.reached,
                    fate.filter, fate.record));
      }));
}

void AreaFates::ForEachBare(
    const std::function<void(const AreaFate&)>& each) const {
  for (const Compact& fate : fates_) {
    each({static_cast<int>(fate.number),
          {},
          0,
          0,
          0,
          fate.reached,
          fate.filter,
          fate.record == 0 ? std::nullopt : std::optional<int>(fate.record)});
  }
}

int AreaFates::AreaWrittenAs(int record, size_t& cursor) const {
  for (; cursor < fates_.size(); ++cursor) {
    const Compact& fate = fates_[cursor];
    if (fate.record == record) return static_cast<int>(fate.number);
    if (fate.record > record) return 0;
  }
  return 0;
}

}  // namespace balvore::inspect
