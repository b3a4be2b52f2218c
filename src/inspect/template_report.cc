/*
 * Walks the block keywords in table order and renders what a group template holds for each, either
 * as pairs of keyword and text or as members of a JSON object. Both ways read the field through a
 * KeywordSource pointing at the template and choose the form by the row's ValueKind, so the two
 * switches have to stay in step: a kind without a case of its own is read as text.
 */
#include "inspect/template_report.h"

#include <algorithm>

#include "inspect/decode.h"
#include "inspect/secret_output.h"
#include "inspect/text_output.h"
#include "inspect/value_names.h"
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
      // `row.words` is dereferenced, so a row of this kind must have its words. A number without a
      // word gives an empty text here, while AddFieldJson falls back to the digits.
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

Json SecurityJson(const SecurityHeld& held) {
  Json value = SecurityField("", held.spec->bytes, 0).value;
  value["level_from_imail"] = held.from_imail;
  return value;
}

// The members of the field of `row` in `object`.
void AddFieldJson(const KeywordRow& row, const GroupTemplate& group_template,
                  bool show, Json& object) {
  const KeywordField& field = row.field;
  const KeywordSource source{.group_template = &group_template};
  const std::string key = KeywordKey(row.keyword);
  switch (row.value) {
    case ValueKind::kSecurity:
      object[key] = SecurityJson(field.security_in(source));
      return;
    case ValueKind::kValueWord: {
      const auto value = static_cast<uint8_t>(field.number_in(source));
      const std::string_view word = ValueWordOf(*row.words, value);
      // The member is a string either way: a value of 9 without a word gives "9" here, and the
      // number 9 under ValueKey(key).
      object[key] = word.empty() ? std::to_string(value) : std::string(word);
      object[ValueKey(key)] = value;
      return;
    }
    case ValueKind::kYes:
      object[key] = field.number_in(source) != 0;
      return;
    case ValueKind::kNumber:
      object[key] = field.number_in(source);
      return;
    default:
      // ShownTemplateValue works on the text as the field holds it; the conversion to UTF-8 comes
      // last, on what is to be shown.
      object[key] = Utf8(ShownTemplateValue(
          row.keyword, std::string(field.text_in(source)), show));
  }
}

}  // namespace

Json TemplateJson(const GroupTemplate& group_template, bool show,
                  const std::vector<std::string>* keywords) {
  Json object = Json::object();
  for (const KeywordRow& row : KeywordsIn(LineContext::kBlock)) {
    // Null takes every block keyword, an empty list none. The match is exact, and a keyword the
    // table lacks is passed over silently.
    if (keywords != nullptr && std::find(keywords->begin(), keywords->end(),
                                         row.keyword) == keywords->end()) {
      continue;
    }
    AddFieldJson(row, group_template, show, object);
  }
  return object;
}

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
