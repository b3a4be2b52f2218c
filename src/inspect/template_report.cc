#include "inspect/template_report.h"

#include "inspect/decode.h"
#include "settings/keyword_table.h"

namespace balvore::inspect {
namespace {

std::string SecurityText(const SecurityHeld& held) {
  std::string text = SecurityField("", held.spec->bytes, 0).text;
  if (held.from_imail) text += " (level from IMAIL)";
  return text;
}

// What `group_template` holds in the field of `row`.
std::string FieldText(const KeywordRow& row,
                      const GroupTemplate& group_template) {
  const KeywordField& field = row.field;
  const KeywordSource source{.group_template = &group_template};
  switch (row.value) {
    case ValueKind::kSecurity:
      return SecurityText(field.security_in(source));
    case ValueKind::kValueWord:
      return std::string(ValueWordOf(
          *row.words, static_cast<uint8_t>(field.number_in(source))));
    case ValueKind::kYes:
      return field.number_in(source) != 0 ? "YES" : "NO";
    case ValueKind::kNumber:
      return std::to_string(field.number_in(source));
    default:
      return std::string(field.text_in(source));
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TemplateFields(
    const GroupTemplate& group_template) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const KeywordRow& row : KeywordsIn(LineContext::kBlock)) {
    fields.emplace_back(std::string(row.keyword),
                        FieldText(row, group_template));
  }
  return fields;
}

}  // namespace balvore::inspect
