// Arbitrary IMAIL.AR records, templates and switches through the pure area
// conversion. Whatever the record holds, the filters answer, and the built
// record carries its marks, its zero regions and well-formed texts, the
// same in both layouts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/record_field.h"
#include "concord/area_record.h"
#include "fuzz/area_input.h"
#include "fuzz/invariant.h"

namespace balvore::fuzz {
namespace {

using Record = ConcordAreaRecord;

// Filled into the buffers first, so a byte the builder forgets to zero shows.
constexpr uint8_t kStale = 0xA5;

// The AttributeFlags bits that stand for a template option.
constexpr uint32_t OptionBits() {
  uint32_t bits = 0;
  for (const YesOption& option : kYesOptions) bits |= option.attribute_flag;
  return bits;
}

void RequireZero(std::span<const uint8_t> record, const RecordField& field) {
  for (size_t i = field.offset; i < field.End(); ++i) {
    Require(record[i] == 0, "a field never written is zero");
  }
}

// Every field of its kind: counted texts well formed, unwritten bytes zero.
void RequireFieldKinds(std::span<const uint8_t> record,
                       const AreaRecordLayout& layout) {
  for (const RecordField& field : layout.fields) {
    if (field.kind == FieldKind::kCountedText) {
      RequireCountedText(record, field.offset, field.size - 1,
                         "a counted text field");
    }
    if (field.kind == FieldKind::kZero) RequireZero(record, field);
  }
  RequireZero(record, layout.tail);
}

void RequireRecord(const Record& record, const AreaRecordLayout& layout,
                   const GroupTemplate& t) {
  const std::span<const uint8_t> bytes = record.bytes;
  Require(bytes.size() == layout.record_size, "the layout's record size");
  const uint8_t marks[] = {0x9E, 0x1A, 0x03, 0x05};
  Require(std::equal(std::begin(marks), std::end(marks), bytes.begin()),
          "record marks 9E 1A 03 05");
  RequireFieldKinds(bytes, layout);
  Require(GetField<Record::kBaseType>(bytes) <= 2, "BaseType 0, 1 or 2");
  Require(GetField<Record::kAreaKind>(bytes) <= 2, "AreaKind 0, 1 or 2");
  Require((GetField<Record::kAttributeFlags>(bytes) & ~OptionBits()) == 0,
          "AttributeFlags only option bits");
  Require(GetField<Record::kStatus>(bytes) == t.status,
          "Status from the template");
  Require(GetField<Record::kReply>(bytes) == t.reply,
          "Reply from the template");
  Require(GetField<Record::kUsers>(bytes) == t.users,
          "Users from the template");
}

Record Build(const AreaInput& input, const AreaRecordLayout& layout) {
  Record record(layout);
  std::fill(record.bytes.begin(), record.bytes.end(), kStale);
  BuildAreaRecord(input.area, input.group_template, input.shared_base_path,
                  input.settings.use_description, record);
  RequireRecord(record, layout, input.group_template);
  return record;
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  const AreaInput input = DecodeAreaInput({data, size});
  const bool accepted = AreaAccepted(input.area, input.settings);
  const uint8_t base_type = input.area.View().ImailBaseType();
  Require(!accepted || (base_type != 2 && base_type != 15),
          "base types 2 and 15 are skipped");

  const ConcordAreaRecord standard = Build(input, kStandardAreaLayout);
  const ConcordAreaRecord gamma2 = Build(input, kGamma2AreaLayout);
  Require(std::equal(standard.bytes.begin(),
                     standard.bytes.begin() + ConcordAreaRecord::kTail,
                     gamma2.bytes.begin()),
          "first 338 bytes equal in both layouts");

  // A run's builder, after another area of the same group (every byte of
  // the record but the group inverted), builds what the single build does.
  static GroupTemplateTable templates{};  // only the area's entry is read
  const uint8_t group = GetField<ImailAreaLayout::kAreaGroup>(input.area.bytes);
  templates[group] = input.group_template;
  AreaRecordBuilder builder(templates, input.shared_base_path,
                            input.settings.use_description);
  ImailAreaRecord neighbour = input.area;
  for (size_t i = 0; i < neighbour.bytes.size(); ++i) {
    if (i != ImailAreaLayout::kAreaGroup.offset) neighbour.bytes[i] ^= 0xFF;
  }
  ConcordAreaRecord built(kStandardAreaLayout);
  builder.Build(neighbour, built.bytes);
  builder.Build(input.area, built.bytes);
  Require(built.bytes == standard.bytes,
          "the run's builder builds what the single build does");
  return 0;
}
