// The conversion of one IMAIL.AR record into one MAREAS.DAT record
// (concord/concord_area.h), and the filters that decide which are converted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "common/char_field.h"
#include "common/record_field.h"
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
// YES (kYesOptions).
uint32_t AttributeFlags(const GroupTemplate& group_template);

// The text of an area's AreaName: what the progress row shows, what the
// EXCLUDEAREA names are compared with and what the record's names are made
// of. The forms below that take it spare finding it again.
inline std::string_view AreaNameText(ImailAreaView area) {
  return CharFieldText(FieldBytes<ImailAreaLayout::kAreaName>(area.bytes));
}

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

// The EXCLUDEAREA names of a run, for one look-up an area however many
// there are: an open-addressed table of the entries, by a hash of the
// name's bytes, made once. A name is in the set when an entry has its length
// and its bytes (letter case counts). The entries must outlive the set and
// stay unchanged meanwhile.
class ExcludedNameSet {
 public:
  explicit ExcludedNameSet(const ExcludedAreas& names);

  bool Contains(std::string_view name) const;

 private:
  struct Slot {
    uint32_t hash = 0;
    uint16_t entry = 0;  // the entry's index + 1; 0: the slot is free
  };

  const CountedText<51>& Entry(const Slot& slot) const {
    return (*names_.entries)[slot.entry - 1];
  }

  const ExcludedAreas& names_;
  std::vector<Slot> slots_;  // a power of two, at least twice the names
};

// The filters of one run. The settings must outlive the filters and stay
// unchanged meanwhile.
class AreaFilters {
 public:
  explicit AreaFilters(const ConverterSettings& settings);

  // The first filter that holds for `area`, or kNone; `name` is its
  // AreaNameText.
  AreaFilter FirstHolding(ImailAreaView area, std::string_view name) const;
  AreaFilter FirstHolding(ImailAreaView area) const {
    return FirstHolding(area, AreaNameText(area));
  }
  // True when no filter holds and the area is converted.
  bool Accept(ImailAreaView area, std::string_view name) const {
    return FirstHolding(area, name) == AreaFilter::kNone;
  }
  bool Accept(ImailAreaView area) const {
    return Accept(area, AreaNameText(area));
  }

 private:
  const ConverterSettings& settings_;
  ExcludedNameSet excluded_names_;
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

// The MAREAS.DAT record of one group's areas as far as the group's template
// decides it, made once: the marks, the flags and every value the template
// gives, and zeros where each area puts its own (its path, names, kind and
// board, and whatever the template takes from IMAIL). Which of the
// template's values defer to IMAIL is decided here, not for every area.
class GroupRecordImage {
 public:
  explicit GroupRecordImage(const GroupTemplate& group_template);

  // The record of `area`, a member of the group: the image with the area's
  // own values in place, into `record` (of either layout's size). `name` is
  // the area's AreaNameText, `shared_path` the Path of base type 3 areas,
  // `use_description` USEDESCRIPTION.
  void BuildFor(ImailAreaView area, std::string_view name,
                const CountedText<79>& shared_path, bool use_description,
                std::span<uint8_t> record) const;

 private:
  // The standard layout's size; the Gamma 2 record is its first 340 bytes.
  std::array<uint8_t, kStandardAreaLayout.record_size> bytes_;
  // The fields that IMAIL gives in place of the template.
  bool group_from_imail_;
  bool read_level_from_imail_;
  bool write_level_from_imail_;
  bool days_old_from_imail_;
  bool max_messages_from_imail_;
  bool aka_from_imail_;
  bool origin_from_imail_;
};

// The records of one run: each group's image is made at the group's first
// area and then only patched. The templates must outlive the builder.
class AreaRecordBuilder {
 public:
  AreaRecordBuilder(const GroupTemplateTable& templates,
                    std::span<const uint8_t, 80> shared_base_path,
                    bool use_description);

  // The record of `area`, into `record` (of either layout's size); `name`
  // is its AreaNameText.
  void Build(ImailAreaView area, std::string_view name,
             std::span<uint8_t> record);
  void Build(ImailAreaView area, std::span<uint8_t> record) {
    Build(area, AreaNameText(area), record);
  }

 private:
  const GroupTemplateTable& templates_;
  const CountedText<79> shared_path_;
  const bool use_description_;
  std::array<std::unique_ptr<const GroupRecordImage>, 256> images_;
};

// Builds the MAREAS.DAT record of `area` into `record`, of either layout:
// every byte, from the area and its group's template. `shared_base_path` is
// the Path of base type 3 areas; `use_description` is USEDESCRIPTION. The
// span form builds into the bytes of a record of the layout's size wherever
// they are.
void BuildAreaRecord(ImailAreaView area, const GroupTemplate& group_template,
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
