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

void PrintJson(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

void JsonWriter::Next() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  out_ << (level.empty ? "\n" : ",\n") << std::string(2 * levels_.size(), ' ');
  level.empty = false;
}

void JsonWriter::Open(char bracket) {
  Next();
  out_ << bracket;
  levels_.push_back({bracket == '{' ? '}' : ']'});
}

void JsonWriter::Key(std::string_view key) {
  Next();
  out_ << Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) << ": ";
  after_key_ = true;
}

void JsonWriter::Value(const Json& value) {
  Next();
  // The value's own lines, indented to where it stands.
  const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  const std::string indent(2 * levels_.size(), ' ');
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out_.write(text.data() + start, static_cast<std::streamsize>(end + 1 - start));
    out_ << indent;
  }
  out_ << std::string_view(text).substr(start);
}

void JsonWriter::End() {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.empty) out_ << '\n' << std::string(2 * levels_.size(), ' ');
  out_ << level.close;
  if (levels_.empty()) out_ << '\n';
}

}  // namespace balvore::inspect
