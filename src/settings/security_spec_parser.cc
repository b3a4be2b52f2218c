/*
 * Reads three numbers and a mark string from one line into a spec. One cursor moves through the
 * value, so the order of the reads decides which word fills which field.
 */
#include "settings/security_spec_parser.h"

#include <cstddef>
#include <string_view>

#include "common/bytes.h"
#include "settings/words.h"

namespace balvore {
namespace {

constexpr size_t kMarkPositions = 80;
constexpr size_t kMarksPerGroup = 8;
constexpr int32_t kThirdNumberDivisor = 100;

int32_t NextNumber(std::string_view value, size_t& pos) {
  return NumberFromText(NextWord(value, pos));
}

void SetMark(SecuritySpec& spec, size_t set_offset, size_t index) {
  // Lowest bit first: index 9 sets bit 1 (0x02) of the set's second byte.
  spec.bytes[set_offset + index / 8] |= static_cast<uint8_t>(1u << (index % 8));
}

void ParseMarks(std::string_view marks, SecuritySpec& spec) {
  for (size_t index = 0; index < kMarkPositions; ++index) {
    // One separator is passed over per full group: index 8 reads offset 9, index 79 offset 88.
    const size_t offset = index + index / kMarksPerGroup;
    if (offset >= marks.size()) return;
    if (marks[offset] == 'X') SetMark(spec, SecuritySpec::kXMarks, index);
    if (marks[offset] == 'O') SetMark(spec, SecuritySpec::kOMarks, index);
  }
}

}  // namespace

void ParseSecuritySpec(const SettingsLine& line, SecuritySpec& spec,
                       uint8_t& from_imail) {
  spec = SecuritySpec{};
  const CountedText<255> rest = RestOfLine(line);
  const std::string_view value = rest.View();
  size_t pos = 0;
  const int32_t level = NextNumber(value, pos);
  const int32_t second = NextNumber(value, pos);
  const int32_t third = NextNumber(value, pos);
  spec.SetLevel(static_cast<uint16_t>(level));
  // Tested on the 32-bit number, because -1 and 65535 are both stored as 0xFFFF.
  from_imail = level < 0 ? 1 : 0;
  Put8(spec.bytes, SecuritySpec::kSecondNumber, static_cast<uint8_t>(second));
  // Divided before narrowing: 250 gives 2, -99 gives 0.
  Put16(spec.bytes, SecuritySpec::kThirdNumberDiv100,
        static_cast<uint16_t>(third / kThirdNumberDivisor));
  ParseMarks(value.substr(SkipBlanks(value, pos)), spec);
}

}  // namespace balvore
