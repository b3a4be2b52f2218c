// Arbitrary IMAIL.AR records, templates and switches through the pure area
// conversion. Whatever the record holds, the filters answer, and the built
// record carries its marks, its zero regions and well-formed texts, the
// same in both layouts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/bytes.h"
#include "concord/area_record.h"
#include "fuzz/area_input.h"
#include "fuzz/invariant.h"

namespace balvore::fuzz {
namespace {

using Record = ConcordAreaRecord;

// The AttributeFlags bits that stand for a template option.
constexpr uint32_t kOptionBits = 0x19FF;
// Filled into the buffers first, so a byte the builder forgets to zero shows.
constexpr uint8_t kStale = 0xA5;

void RequireZero(std::span<const uint8_t> record, size_t from, size_t to,
                 const char* what) {
  for (size_t i = from; i < to; ++i) Require(record[i] == 0, what);
}

void RequireRecord(std::span<const uint8_t> record, const GroupTemplate& t) {
  const uint8_t marks[] = {0x9E, 0x1A, 0x03, 0x05};
  Require(std::equal(std::begin(marks), std::end(marks), record.begin()),
          "record marks 9E 1A 03 05");
  RequireZero(record, Record::kUnused, Record::kUnused + 2, "bytes 269-270 zero");
  RequireZero(record, Record::kTail, record.size(), "tail behind 337 zero");
  RequireCountedText(record, Record::kPath, 79, "Path text");
  RequireCountedText(record, Record::kName, 60, "Name text");
  RequireCountedText(record, Record::kShortName, 12, "ShortName text");
  RequireCountedText(record, Record::kGroupText, 3, "GroupText text");
  RequireCountedText(record, Record::kPassword, 15, "Password text");
  RequireCountedText(record, Record::kOrigin, 60, "Origin text");
  Require(record[Record::kBaseType] <= 2, "BaseType 0, 1 or 2");
  Require(record[Record::kAreaKind] <= 2, "AreaKind 0, 1 or 2");
  Require((Get32(record, Record::kAttributeFlags) & ~kOptionBits) == 0,
          "AttributeFlags only option bits");
  Require(record[Record::kStatus] == t.status, "Status from the template");
  Require(record[Record::kReply] == t.reply, "Reply from the template");
  Require(record[Record::kUsers] == t.users, "Users from the template");
}

std::vector<uint8_t> Build(const AreaInput& input, AreaLayout layout) {
  std::vector<uint8_t> record(RecordSize(layout), kStale);
  BuildAreaRecord(input.area, input.group_template, input.shared_base_path,
                  input.settings.use_description, record);
  return record;
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  const AreaInput input = DecodeAreaInput({data, size});
  const bool accepted = AreaAccepted(input.area, input.settings);
  const uint8_t base_type = input.area.ImailBaseType();
  Require(!accepted || (base_type != 2 && base_type != 15),
          "base types 2 and 15 are skipped");

  const std::vector<uint8_t> standard = Build(input, AreaLayout::kStandard);
  const std::vector<uint8_t> gamma2 = Build(input, AreaLayout::kGamma2);
  RequireRecord(standard, input.group_template);
  RequireRecord(gamma2, input.group_template);
  Require(std::equal(standard.begin(), standard.begin() + ConcordAreaRecord::kTail,
                     gamma2.begin()),
          "first 338 bytes equal in both layouts");
  return 0;
}
