/*
 * Replaces passwords with a fixed mask in three kinds of data: the lines of a settings check, the
 * fields of a decoded record, and fields streaming to a sink. For settings lines the keyword table
 * decides what is a password, and the places the reader noted say where it stands in the text.
 * Records and the sink go by the field name instead.
 */
#include "inspect/secret_output.h"

#include <algorithm>
#include <vector>

#include "concord/concord_area.h"
#include "settings/keyword_table.h"

namespace balvore::inspect {
namespace {

bool IsPassword(const KeywordRow& row) {
  return row.value == ValueKind::kPassword;
}

// The places of a line that hold a password.
std::vector<Place> SecretPlaces(const SettingsLine& line) {
  std::vector<Place> places;
  for (const KeywordSeen& keyword : line.keywords) {
    if (!IsPassword(*keyword.row)) continue;
    for (const ValueSeen& value : keyword.values) {
      if (!value.place.Empty()) places.push_back(value.place);
    }
  }
  for (const IgnoredSeen& ignored : line.ignored) {
    // An ignored password keyword has no values recorded, so the line's second word is taken as
    // the password.
    if (IsPassword(*ignored.row) && ignored.standing == Standing::kFirstWord &&
        !line.second_word.Empty()) {
      places.push_back(line.second_word);
    }
  }
  // Last first, so that a replacement leaves the places before it in place.
  std::sort(places.begin(), places.end(),
            [](Place a, Place b) { return a.begin > b.begin; });
  return places;
}

void Mask(std::string& text, const std::vector<Place>& places) {
  for (const Place place : places) {
    // The same places serve the line as read and as cleaned, and the cleaned text can be shorter:
    // a place past its end is skipped, and one that runs over it is cut. A place from 9 to 12
    // turns "PASSWORD abc" into "PASSWORD ******".
    if (place.begin >= text.size()) continue;
    const size_t end = std::min(place.end, text.size());
    text.replace(place.begin, end - place.begin, kMaskedSecret);
  }
}

}  // namespace

std::string ShownSecret(std::string_view secret, bool show) {
  if (secret.empty() || show) return std::string(secret);
  return std::string(kMaskedSecret);
}

std::string ShownTemplateValue(std::string_view keyword, std::string value,
                               bool show) {
  const KeywordRow* row = FindKeywordRow(keyword);
  if (row == nullptr || !IsPassword(*row)) return value;
  return ShownSecret(value, show);
}

void MaskLineSecrets(SettingsCheck& check) {
  for (SettingsLine& line : check.lines) {
    // Taken once, before any text changes: the mask can differ in length from the password, and
    // the places stored in the line keep counting in the unmasked text.
    const std::vector<Place> places = SecretPlaces(line);
    if (places.empty()) continue;
    Mask(line.read, places);
    Mask(line.cleaned, places);
    for (StoredValue& stored : line.stored) {
      stored.value =
          ShownTemplateValue(stored.setting, std::move(stored.value), false);
    }
    for (KeywordSeen& keyword : line.keywords) {
      if (!IsPassword(*keyword.row)) continue;
      for (ValueSeen& value : keyword.values)
        value.text = ShownSecret(value.text, false);
    }
  }
}

void SecretMaskingSink::Text(std::string_view name, std::string_view utf8) {
  if (name != ConcordAreaRecord::kPassword.name) return sink_.Text(name, utf8);
  sink_.Text(name, ShownSecret(utf8, false));
}

void MaskRecordSecrets(FieldList& fields) {
  for (Field& field : fields) {
    if (field.name != ConcordAreaRecord::kPassword.name) continue;
    field.text = ShownSecret(field.text, false);
    // The value holds the password as well as the text, so both must be overwritten.
    field.value = field.text;
  }
}

}  // namespace balvore::inspect
