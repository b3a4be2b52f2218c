#include "inspect/json_output.h"

#include <charconv>
#include <string>

#include "inspect/text_output.h"

namespace balvore::inspect {
namespace {

constexpr auto kReplace = Json::error_handler_t::replace;

// Bytes gathered before they go out.
constexpr size_t kFlushAt = 64 * 1024;

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<uint8_t>(text.front()) < 0x80) {  // the usual case, alone
      text.remove_prefix(1);
      continue;
    }
    const size_t length = Utf8CharacterLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// `text`, valid UTF-8, as a JSON string the way nlohmann's dump writes it:
// quotes, backslashes and control characters escaped, all else as it is,
// each run of bytes between them appended at once.
void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plain = 0;  // the start of the bytes not yet appended
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto byte = static_cast<uint8_t>(ch);
    if (byte >= 0x20 && ch != '"' && ch != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (ch) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

}  // namespace

void PrintJson(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, kReplace) << '\n';
}

void JsonWriter::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void JsonWriter::Indent(size_t levels) { buffer_.append(2 * levels, ' '); }

void JsonWriter::Next() {
  if (buffer_.size() >= kFlushAt) Flush();
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  buffer_ += level.empty ? "\n" : ",\n";
  Indent(levels_.size());
  level.empty = false;
}

void JsonWriter::Open(char bracket) {
  Next();
  buffer_ += bracket;
  levels_.push_back({bracket == '{' ? '}' : ']'});
}

void JsonWriter::Key(std::string_view key) {
  Next();
  Escaped(key);
  buffer_ += ": ";
  after_key_ = true;
}

void JsonWriter::Value(const Json& value) {
  Next();
  // The value's own lines, indented to where it stands.
  Serialize(value, 2 * levels_.size());
}

void JsonWriter::Number(int64_t value) {
  Next();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer_.append(digits, end);
}

void JsonWriter::Bool(bool value) {
  Next();
  buffer_ += value ? "true" : "false";
}

void JsonWriter::String(std::string_view utf8) {
  Next();
  Escaped(utf8);
}

void JsonWriter::Escaped(std::string_view text) {
  if (IsUtf8(text)) {
    AppendEscaped(buffer_, text);
    return;
  }
  // Bytes that are no UTF-8 (a file name): as Json writes them.
  Serialize(Json(text), 0);
}

void JsonWriter::Serialize(const Json& value, size_t indent) {
  nlohmann::detail::serializer<Json> serializer(
      nlohmann::detail::output_adapter<char, std::string>(buffer_), ' ',
      kReplace);
  serializer.dump(value, true, false, 2, static_cast<unsigned>(indent));
}

void JsonWriter::End() {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.empty) {
    buffer_ += '\n';
    Indent(levels_.size());
  }
  buffer_ += level.close;
  if (levels_.empty()) {
    buffer_ += '\n';
    Flush();
  }
}

}  // namespace balvore::inspect
