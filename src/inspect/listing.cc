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
