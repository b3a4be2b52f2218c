#include "inspect/area_fates.h"

#include "common/char_field.h"
#include "common/record_field.h"
#include "inspect/imail_areas.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

AreaFate FateOf(int number, ImailAreaView area, bool reached, AreaFilter filter) {
  return {number,
          std::string(CharFieldText(FieldBytes<ImailAreaView::kAreaName>(area.bytes))),
          GetField<ImailAreaView::kAreaGroup>(area.bytes),
          AreaKind(area),
          area.ImailBaseType(),
          reached,
          filter,
          std::nullopt};
}

}  // namespace

void AreaFates::Decided(const AreaDecision& decision) {
  AreaFate fate = FateOf(decision.number, decision.area, true, decision.filter);
  if (decision.filter == AreaFilter::kNone) fate.record = decision.record;
  fates_.push_back(std::move(fate));
}

void AreaFates::AddNotReached(FileSystem& fs, const ConverterSettings& settings) {
  const AreaFilters filters(settings);
  const size_t reached = fates_.size();
  // An IMAIL.AR that does not open has no area left to list.
  static_cast<void>(ForEachImailArea(
      fs, RunFilesOf(settings).imail_ar,
      [&](const ImailAreaView& area) {
        const int number = static_cast<int>(fates_.size()) + 1;
        fates_.push_back(
            FateOf(number, area, false, filters.FirstHolding(area)));
      },
      reached));
}

}  // namespace balvore::inspect
