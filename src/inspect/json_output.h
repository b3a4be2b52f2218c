// How balvore-inspect writes JSON: one document, indented by two, whole or
// piece by piece.
#pragma once

#include <cstdint>
#include <ostream>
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

// Writes one JSON document piece by piece, to the letter as PrintJson would
// write it whole, so that a list of 65,535 records never stands in memory
// as one document. Objects and arrays are opened and closed in turn; inside
// an object each member starts with Key. What it writes goes out in blocks
// of some kilobytes, and when the document ends or the writer goes.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  ~JsonWriter() { Flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject() { Open('{'); }
  void BeginArray() { Open('['); }
  void Key(std::string_view key);
  // A whole value: a member's after Key, or an array's next item.
  void Value(const Json& value);
  // The same for a number, a boolean and a string, written without making
  // a Json of them.
  void Number(int64_t value);
  void Bool(bool value);
  void String(std::string_view utf8);
  // Key and Value in one.
  void Member(std::string_view key, const Json& value) {
    Key(key);
    Value(value);
  }
  // Closes the innermost object or array; the last one ends the document.
  void End();

 private:
  void Open(char bracket);
  // Starts the next member or item of the innermost container.
  void Next();
  void Indent(size_t levels);
  // A string, escaped.
  void Escaped(std::string_view text);
  // A Json value, its lines after the first indented by `indent`.
  void Serialize(const Json& value, size_t indent);
  void Flush();

  struct Level {
    char close;
    bool empty = true;
  };
  std::ostream& out_;
  std::string buffer_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace balvore::inspect
