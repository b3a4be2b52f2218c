// How balvore-inspect writes JSON: one document, indented by two, whole or
// piece by piece.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace balvore::inspect {

// Members keep the order they were added in.
using Json = nlohmann::ordered_json;

// The version of the shape of balvore-inspect's JSON documents, their first
// member "schema": a script can tell from it which keys and words to expect.
// It counts up when a document changes in a way an older reader would
// misread; the schema files of that version describe the documents.
inline constexpr int kJsonSchema = 1;

// Writes `document` as one JSON document, indented by two, ended by a line
// feed. Bytes that are no UTF-8 (a file name) come out as U+FFFD.
void PrintJson(std::ostream& out, const Json& document);

// A key escaped once, for a writer to write again and again as it stands.
class JsonKeyText {
 public:
  explicit JsonKeyText(std::string_view key);

 private:
  friend class JsonWriter;
  std::string key_;
  std::string written_;  // `"key": `; empty when the key is no UTF-8
};

// Writes one JSON document piece by piece, to the letter as PrintJson would
// write it whole, so that a list of 65,535 records never stands in memory
// as one document. Objects and arrays are opened and closed in turn; inside
// an object each member starts with Key. What it writes is gathered in a
// buffer of its own and goes out in large blocks, and when the document
// ends or the writer goes.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out);
  ~JsonWriter() { Flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject() { Open('{'); }
  void BeginArray() { Open('['); }
  void Key(std::string_view key);
  void Key(const JsonKeyText& key);
  // A whole value: a member's after Key, or an array's next item. Objects,
  // arrays and scalars go through the writer's own calls.
  void Value(const Json& value);
  // The same for a number, a boolean and a string, written without making
  // a Json of them.
  void Number(int64_t value);
  void Bool(bool value);
  void String(std::string_view utf8);
  // A string of `bytes` as lower-case hexadecimal digits.
  void Hex(std::span<const uint8_t> bytes);
  // Key and Value in one.
  void Member(std::string_view key, const Json& value) {
    Key(key);
    Value(value);
  }
  // Closes the innermost object or array; the last one ends the document.
  void End();

  // How deep in objects and arrays the next value stands: the bytes of a
  // value depend on it alone.
  size_t depth() const { return levels_.size(); }
  // Where the value after a Key starts, before it is written; ValueSince
  // then gives its bytes, which Raw writes again after a Key of the same
  // depth.
  struct Mark {
    size_t flushes;
    size_t at;
  };
  Mark MarkValue() const { return {flushes_, used_}; }
  // The bytes written since `mark`; false when they went out meanwhile.
  bool ValueSince(Mark mark, std::string& value) const;
  // A whole value as ValueSince gave it.
  void Raw(std::string_view value);

 private:
  void Open(char bracket);
  // Starts the next member or item of the innermost container and makes
  // room for `more` bytes behind it; where they go.
  char* Next(size_t more);
  // At least `more` bytes free behind what is gathered; where they go.
  char* Room(size_t more);
  void Commit(const char* end) { used_ = static_cast<size_t>(end - data()); }
  char* data() { return buffer_.data(); }
  void Unsigned(uint64_t value);
  void Null();
  // A string, escaped, after Next.
  void Escaped(char* at, std::string_view text);
  // A Json value through nlohmann's serializer, its lines after the first
  // indented by `indent`.
  void Serialize(const Json& value, size_t indent);
  void Flush();

  struct Level {
    char close;
    bool empty = true;
  };
  std::ostream& out_;
  std::vector<char> buffer_;
  size_t used_ = 0;
  size_t flushes_ = 0;  // how often the buffer went out
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace balvore::inspect
