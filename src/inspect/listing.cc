#include "inspect/listing.h"

#include <utility>

namespace balvore::inspect {

Field NumberField(std::string name, int64_t value) {
  return {std::move(name), value, std::to_string(value)};
}

Field TextField(std::string name, std::string utf8) {
  Json value = utf8;
  return {std::move(name), std::move(value), std::move(utf8)};
}

Field FlagField(std::string name, bool on) {
  return {std::move(name), on, on ? "yes" : "no"};
}

const Field* FindField(const FieldList& fields, std::string_view name) {
  for (const Field& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

Json FieldsJson(const FieldList& fields) {
  Json object = Json::object();
  for (const Field& field : fields) object[field.name] = field.value;
  return object;
}

void FieldCollector::Add(std::string_view name, Json value, std::string text) {
  if (in_parts_) {
    fields_.back().value[std::string(name)] = std::move(value);
    return;
  }
  fields_.push_back({std::string(name), std::move(value), std::move(text)});
}

void FieldCollector::Number(std::string_view name, int64_t value) {
  Add(name, value, std::to_string(value));
}

void FieldCollector::Number(std::string_view name, int64_t value, std::string_view text) {
  Add(name, value, std::string(text));
}

void FieldCollector::Text(std::string_view name, std::string_view utf8) {
  Add(name, std::string(utf8), std::string(utf8));
}

void FieldCollector::Flag(std::string_view name, bool on) {
  Add(name, on, on ? "yes" : "no");
}

void FieldCollector::BeginParts(std::string_view name) {
  Add(name, Json::object(), {});
  in_parts_ = true;
}

void FieldCollector::EndParts(std::string_view text) {
  in_parts_ = false;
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
    if (text == std::to_string(number)) {
      sink.Number(name, number);
    } else {
      sink.Number(name, number, text);
    }
  } else if (value.is_object()) {
    sink.BeginParts(name);
    for (const auto& [part, part_value] : value.items()) {
      SendValue(part, part_value, part_value.is_number_integer()
                                      ? std::to_string(part_value.get<int64_t>())
                                      : std::string(), sink);
    }
    sink.EndParts(text);
  }
}

}  // namespace

void SendFields(const FieldList& fields, FieldSink& sink) {
  for (const Field& field : fields) SendValue(field.name, field.value, field.text, sink);
}

void JsonFieldSink::Number(std::string_view name, int64_t value) {
  json_.Key(name);
  json_.Number(value);
}

void JsonFieldSink::Number(std::string_view name, int64_t value, std::string_view) {
  Number(name, value);
}

void JsonFieldSink::Text(std::string_view name, std::string_view utf8) {
  json_.Key(name);
  json_.String(utf8);
}

void JsonFieldSink::Flag(std::string_view name, bool on) {
  json_.Key(name);
  json_.Bool(on);
}

void JsonFieldSink::BeginParts(std::string_view name) {
  json_.Key(name);
  json_.BeginObject();
}

void JsonFieldSink::EndParts(std::string_view) { json_.End(); }

Json ListingJson(const Listing& listing) {
  Json object = Json::object();
  object["file"] = listing.file;
  object["kind"] = listing.kind;
  for (const Field& field : listing.summary) object[field.name] = field.value;
  Json records = Json::array();
  for (const FieldList& record : listing.records) {
    records.push_back(FieldsJson(record));
  }
  object[listing.records_name] = std::move(records);
  return object;
}

}  // namespace balvore::inspect
