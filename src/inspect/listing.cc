/*
 * Builds the named fields that the views show, and carries them between two forms: a stored
 * FieldList and a stream of FieldSink calls. FieldCollector turns calls into a list, SendFields
 * turns a list back into calls, and JsonFieldSink writes calls straight to a JsonWriter. Whether a
 * field has its number set decides its path: with a number it is shown by words, without one its
 * JSON type chooses the call. ListingJson instead builds the whole object of one file in memory.
 */
#include "inspect/listing.h"

#include <utility>

#include "inspect/value_names.h"

namespace balvore::inspect {

// The field's own number stays empty here: setting it would add a second key to the JSON and make
// SendFields treat the field as a word.
Field NumberField(std::string name, int64_t value) {
  return {std::move(name), value, std::to_string(value)};
}

Field TextField(std::string name, std::string utf8) {
  // Copied before the return moves the string into the field's text.
  Json value = utf8;
  return {std::move(name), std::move(value), std::move(utf8)};
}

Field FlagField(std::string name, bool on) {
  return {std::move(name), on, on ? "yes" : "no"};
}

namespace {

// The members of `field` in a JSON object: its value under its key in
// snake_case, and its number, if any, under KEY_value.
void AddFieldJson(Json& object, const Field& field) {
  // A field Kind with the value "net" and the number 2 becomes "kind": "net" and "kind_value": 2.
  // A later field with the same key replaces the earlier value.
  const std::string key = JsonKey(field.name);
  object[key] = field.value;
  if (field.number) object[ValueKey(key)] = *field.number;
}

}  // namespace

// Gives the first match if a name occurs twice. The pointer is good only until the list changes.
const Field* FindField(const FieldList& fields, std::string_view name) {
  for (const Field& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

Json FieldsJson(const FieldList& fields) {
  // Starts as an object, so that an empty list gives {} and not null.
  Json object = Json::object();
  for (const Field& field : fields) AddFieldJson(object, field);
  return object;
}

void FieldCollector::Add(std::string_view name, Json value, std::string text,
                         std::optional<int64_t> number) {
  // Between BeginParts and EndParts a value joins the object of the last field instead of making a
  // new one. Only its JSON value is kept there, not its text or number.
  if (in_parts_) {
    fields_.back().value[JsonKey(name)] = std::move(value);
    return;
  }
  fields_.push_back(
      {std::string(name), std::move(value), std::move(text), number});
}

void FieldCollector::Number(std::string_view name, int64_t value) {
  Add(name, value, std::to_string(value));
}

void FieldCollector::Number(std::string_view name, int64_t value,
                            std::string_view text) {
  Add(name, value, std::string(text));
}

void FieldCollector::Text(std::string_view name, std::string_view utf8) {
  Add(name, std::string(utf8), std::string(utf8));
}

void FieldCollector::Flag(std::string_view name, bool on) {
  Add(name, on, on ? "yes" : "no");
}

void FieldCollector::Word(std::string_view name, int64_t value,
                          std::string_view word) {
  Add(name, std::string(word), std::string(word), value);
}

void FieldCollector::Words(std::string_view name, int64_t value,
                           std::span<const std::string> words) {
  Json array = Json::array();
  for (const std::string& word : words) array.push_back(word);
  Add(name, std::move(array), JoinedNames(words), value);
}

void FieldCollector::BeginParts(std::string_view name) {
  // The field has to be added before the flag is set; otherwise it would land inside the field
  // before it. One flag holds the state, so parts do not nest.
  Add(name, Json::object(), {});
  in_parts_ = true;
}

void FieldCollector::EndParts(std::string_view text) {
  in_parts_ = false;
  // The text comes only now, and goes to the field that BeginParts added, still the last in the
  // list.
  fields_.back().text = text;
}

namespace {

// One value of a field, or of a part of one.
void SendValue(std::string_view name, const Json& value, std::string_view text,
               FieldSink& sink) {
  if (value.is_boolean()) {
    sink.Flag(name, value.get<bool>());
  } else if (value.is_string()) {
    sink.Text(name, value.get_ref<const std::string&>());
  } else if (value.is_number_integer()) {
    const auto number = value.get<int64_t>();
    // Tells which Number call made the field: 60 with the text "60" goes out as a plain number, 60
    // with another text goes out with that text.
    if (text == std::to_string(number)) {
      sink.Number(name, number);
    } else {
      sink.Number(name, number, text);
    }
  } else if (value.is_object()) {
    sink.BeginParts(name);
    // Parts were stored under their JSON keys, so those are the names sent. They have no text of
    // their own; an integer is given its decimal form so that it takes the plain Number call.
    for (const auto& [part, part_value] : value.items()) {
      SendValue(part, part_value,
                part_value.is_number_integer()
                    ? std::to_string(part_value.get<int64_t>())
                    : std::string(),
                sink);
    }
    sink.EndParts(text);
  }
}

// A field shown by its word or words.
void SendWords(const Field& field, FieldSink& sink) {
  // An array came from Words, a single string from Word. The caller has checked that the number is
  // set.
  if (!field.value.is_array()) {
    return sink.Word(field.name, *field.number,
                     field.value.get_ref<const std::string&>());
  }
  std::vector<std::string> words;
  for (const Json& word : field.value) words.push_back(word.get<std::string>());
  sink.Words(field.name, *field.number, words);
}

}  // namespace

void SendFields(const FieldList& fields, FieldSink& sink) {
  for (const Field& field : fields) {
    if (field.number) {
      SendWords(field, sink);
    } else {
      SendValue(field.name, field.value, field.text, sink);
    }
  }
}

void JsonFieldSink::Key(std::string_view name) {
  SetJsonKey(key_, name);
  json_.Key(key_);
}

void JsonFieldSink::ValueOf(int64_t value) {
  // Extends the key that Key wrote last, "kind" to "kind_value", so no other key may be written
  // between the two calls.
  key_ += "_value";
  json_.Key(key_);
  json_.Number(value);
}

void JsonFieldSink::Number(std::string_view name, int64_t value) {
  Key(name);
  json_.Number(value);
}

void JsonFieldSink::Number(std::string_view name, int64_t value,
                           std::string_view) {
  Number(name, value);
}

void JsonFieldSink::Text(std::string_view name, std::string_view utf8) {
  Key(name);
  json_.String(utf8);
}

void JsonFieldSink::Flag(std::string_view name, bool on) {
  Key(name);
  json_.Bool(on);
}

void JsonFieldSink::Word(std::string_view name, int64_t value,
                         std::string_view word) {
  Key(name);
  json_.String(word);
  ValueOf(value);
}

void JsonFieldSink::Words(std::string_view name, int64_t value,
                          std::span<const std::string> words) {
  Key(name);
  json_.BeginArray();
  for (const std::string& word : words) json_.String(word);
  // The array must be closed first, as the number belongs beside it and not in it.
  json_.End();
  ValueOf(value);
}

void JsonFieldSink::BeginParts(std::string_view name) {
  Key(name);
  json_.BeginObject();
}

void JsonFieldSink::EndParts(std::string_view) { json_.End(); }

Json ListingJson(const Listing& listing) {
  Json object = Json::object();
  object["file"] = listing.file;
  object["kind"] = listing.kind;
  for (const Field& field : listing.summary) AddFieldJson(object, field);
  // Made even when there are no records, so the key is present with an empty array.
  Json records = Json::array();
  for (const FieldList& record : listing.records) {
    records.push_back(FieldsJson(record));
  }
  object[listing.records_name] = std::move(records);
  return object;
}

}  // namespace balvore::inspect
