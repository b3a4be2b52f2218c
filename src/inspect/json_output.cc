#include "inspect/json_output.h"

#include <string>

namespace balvore::inspect {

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
