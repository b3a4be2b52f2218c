/*
 * Keeps one byte per area, in the order of IMAIL.AR, and builds AreaFate values from these bytes
 * when asked. Decided has to be called for the areas in file order; AddNotReached then appends
 * those the run did not get to, judged by the filters alone. Record numbers are not stored but
 * counted up from the first one written. ForEach reads IMAIL.AR again for names and kinds, while
 * ForEachBare leaves them empty.
 */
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

void AreaFates::Push(AreaFilter filter, bool reached) {
  // Done before the push, so the entry holds the count of written areas ahead of the new block.
  if (fates_.size() % kBlock == 0) written_before_.push_back(written_);
  // Filter and flag share the byte, so no filter value may use the kReached bit; Bare masks it off
  // again.
  fates_.push_back(static_cast<uint8_t>(filter) | (reached ? kReached : 0));
  if (Written(fates_.size() - 1)) ++written_;
}

// Adds the written areas between the block's start and i to the block's stored count. Were kBlock
// 4, i = 6 would take entry 1 and look at areas 4 and 5. The index has to be below fates_.size(),
// as a block gets its entry only with its first area.
uint32_t AreaFates::WrittenBefore(size_t i) const {
  uint32_t count = written_before_.empty() ? 0 : written_before_[i / kBlock];
  for (size_t k = i / kBlock * kBlock; k < i; ++k) count += Written(k) ? 1 : 0;
  return count;
}

AreaFate AreaFates::Bare(size_t i, uint32_t written_before) const {
  const uint8_t fate = fates_[i];
  return {static_cast<int>(i) + 1,
          {},
          0,
          0,
          0,
          (fate & kReached) != 0,
          static_cast<AreaFilter>(fate & ~kReached),
          Written(i) ? std::optional<int>(first_record_ +
                                          static_cast<int>(written_before))
                     : std::nullopt};
}

void AreaFates::Decided(const AreaDecision& decision) {
  // Must come before Push, which raises written_. Later records are not looked at, so they have to
  // follow without gaps.
  if (decision.filter == AreaFilter::kNone && written_ == 0)
    first_record_ = decision.record;
  Push(decision.filter, true);
}

void AreaFates::AddNotReached(FileSystem& fs,
                              const ConverterSettings& settings) {
  const AreaFilters filters(settings);
  const size_t reached = fates_.size();
  // An IMAIL.AR that does not open has no area left to list.
  static_cast<void>(ForEachImailArea(
      fs, RunFilesOf(settings).imail_ar,
      [&](const ImailAreaView& area) {
        Push(filters.FirstHolding(area), false);
      },
      reached));
}

void AreaFates::ForEach(
    FileSystem& fs, const ConverterSettings& settings,
    const std::function<void(const AreaFate&)>& each) const {
  if (fates_.empty()) return;
  size_t next = 0;
  uint32_t written = 0;
  // An IMAIL.AR that no longer opens has no area left to show.
  static_cast<void>(ForEachImailArea(
      fs, RunFilesOf(settings).imail_ar, [&](const ImailAreaView& area) {
        if (next == fates_.size()) return;  // a record added since the run
        const AreaFate fate = Bare(next, written);
        written += Written(next++) ? 1 : 0;
        each(FateOf(fate.number, area, fate.reached, fate.filter,
                    fate.record.value_or(0)));
      }));
}

void AreaFates::ForEachBare(
    const std::function<void(const AreaFate&)>& each) const {
  uint32_t written = 0;
  for (size_t i = 0; i < fates_.size(); ++i) {
    each(Bare(i, written));
    written += Written(i) ? 1 : 0;
  }
}

// Leaves cursor on the area found, so ascending record numbers can be looked up in one pass. With
// first_record_ 10 and areas 1 and 3 written, record 11 returns 3 and leaves cursor at 2. A record
// before the cursor's gives 0.
int AreaFates::AreaWrittenAs(int record, size_t& cursor) const {
  if (cursor >= fates_.size()) return 0;
  int64_t at = int64_t{first_record_} + WrittenBefore(cursor);
  for (; cursor < fates_.size(); ++cursor) {
    if (!Written(cursor)) continue;
    if (at == record) return static_cast<int>(cursor) + 1;
    if (at > record) return 0;
    ++at;
  }
  return 0;
}

}  // namespace balvore::inspect
