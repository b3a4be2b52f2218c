// The conversion of one IMAIL.AR record into one MAREAS.DAT record
// (concord/concord_area.h), and the filters that decide which are converted.
#pragma once

#include <cstdint>
#include <span>

#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"

namespace balvore {

// The AreaKind of an IMAIL area: net when its attributes match the net
// pattern, else local for the local pattern, else echo for the echo pattern,
// else local (a net or local area also matches the echo pattern).
uint8_t AreaKind(const ImailAreaRecord& area);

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

// The first filter that holds for `area`, or kNone.
AreaFilter FirstFilterHolding(const ImailAreaRecord& area,
                              const ConverterSettings& settings);

// True when no filter holds and the area is converted.
inline bool AreaAccepted(const ImailAreaRecord& area,
                         const ConverterSettings& settings) {
  return FirstFilterHolding(area, settings) == AreaFilter::kNone;
}

// Builds the MAREAS.DAT record of `area` into `record`, of either layout:
// sets every byte to zero first, then writes the fields from the area and
// its group's template. `shared_base_path` is the Path of base type 3 areas;
// `use_description` is USEDESCRIPTION.
void BuildAreaRecord(const ImailAreaRecord& area,
                     const GroupTemplate& group_template,
                     std::span<const uint8_t, 80> shared_base_path,
                     bool use_description, ConcordAreaRecord& record);

}  // namespace balvore
