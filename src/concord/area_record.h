// The conversion of one IMAIL.AR record into one MAREAS.DAT record
// (concord/concord_area.h), and the filters that decide which are converted.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>

#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"

namespace balvore {

// The AreaKind of an IMAIL area: net when its attributes match the net
// pattern, else local for the local pattern, else echo for the echo pattern,
// else local (a net or local area also matches the echo pattern).
uint8_t AreaKind(ImailAreaView area);

// The AttributeFlags word: the bit of each option of the template that is
// YES (kAreaOptions).
uint32_t AttributeFlags(const GroupTemplate& group_template);

// The filters of the area import, in their order: excluded group, excluded
// area name (whole text, letter case counts), NOECHO, NOLOCAL, NONET and
// NOHIDDEN against the record's patterns, base types 2 and 15.
enum class AreaFilter : uint8_t {
  kNone,  // no filter holds: the area is converted
  kExcludedGroup,
  kExcludedArea,
  kNoEcho,
  kNoLocal,
  kNoNet,
  kNoHidden,
  kBaseType,
};

// The filters of one run. The EXCLUDEAREA names sit in a hash set, so an
// area's name is looked up once instead of compared with every entry; the
// rule is the same: the whole name, byte for byte. The settings must outlive
// the filters and stay unchanged meanwhile.
class AreaFilters {
 public:
  explicit AreaFilters(const ConverterSettings& settings);

  // The first filter that holds for `area`, or kNone.
  AreaFilter FirstHolding(ImailAreaView area) const;
  // True when no filter holds and the area is converted.
  bool Accept(ImailAreaView area) const {
    return FirstHolding(area) == AreaFilter::kNone;
  }

 private:
  const ConverterSettings& settings_;
  std::unordered_set<std::string_view> excluded_names_;
};

// The same for a single record (the filters are made for the one call).
inline AreaFilter FirstFilterHolding(ImailAreaView area,
                                     const ConverterSettings& settings) {
  return AreaFilters(settings).FirstHolding(area);
}
inline bool AreaAccepted(ImailAreaView area,
                         const ConverterSettings& settings) {
  return AreaFilters(settings).Accept(area);
}

// Builds the MAREAS.DAT record of `area` into `record`, of either layout:
// sets every byte to zero first, then writes the fields from the area and
// its group's template. `shared_base_path` is the Path of base type 3 areas;
// `use_description` is USEDESCRIPTION. The span form builds into the bytes
// of a record of the layout's size wherever they are (the area import's
// write batch).
void BuildAreaRecord(ImailAreaView area,
                     const GroupTemplate& group_template,
                     std::span<const uint8_t, 80> shared_base_path,
                     bool use_description, std::span<uint8_t> record);
inline void BuildAreaRecord(ImailAreaView area,
                            const GroupTemplate& group_template,
                            std::span<const uint8_t, 80> shared_base_path,
                            bool use_description, ConcordAreaRecord& record) {
  BuildAreaRecord(area, group_template, shared_base_path, use_description,
                  std::span<uint8_t>(record.bytes));
}

}  // namespace balvore
