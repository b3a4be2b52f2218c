// How balvore-inspect writes JSON: one document, indented by two, whole or
// piece by piece.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace balvore::inspect {

// Members keep the order they were added in.
using Json = nlohmann::ordered_json;

// Writes `document` as one JSON document, indented by two, ended by a line
// feed. Bytes that are no UTF-8 (a file name) come out as U+FFFD.
void PrintJson(std::ostream& out, const Json& document);

// Writes one JSON document piece by piece, to the letter as PrintJson would
// write it whole, so that a list of 65,535 records never stands in memory
// as one document. Objects and arrays are opened and closed in turn; inside
// an object each member starts with Key.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void BeginArray() { Open('['); }
  void Key(std::string_view key);
  // A whole value: a member's after Key, or an array's next item.
  void Value(const Json& value);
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

  struct Level {
    char close;
    bool empty = true;
  };
  std::ostream& out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace balvore::inspect
