// Listing: what balvore-inspect decodes from one file, in a form that the
// table, CSV and JSON views and the comparison all read.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace balvore::inspect {

using Json = nlohmann::ordered_json;

// One named value: `value` is what JSON shows and what a comparison
// compares, `text` what a table or a CSV cell shows.
struct Field {
  std::string name;
  Json value;
  std::string text;
};

using FieldList = std::vector<Field>;

Field NumberField(std::string name, int64_t value);
Field TextField(std::string name, std::string utf8);
Field FlagField(std::string name, bool on);

// The field of `fields` with that name, or nullptr.
const Field* FindField(const FieldList& fields, std::string_view name);

// The fields as one JSON object, in their order.
Json FieldsJson(const FieldList& fields);

struct Listing {
  std::string file;  // as given on the command line
  std::string kind;  // imail-cf, imail-ar, mareas, config
  FieldList summary;  // facts about the whole file
  std::string records_name;  // "areas", "records", "addresses"
  std::vector<FieldList> records;
};

// {"file", "kind", the summary fields, records_name: [records]}.
Json ListingJson(const Listing& listing);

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
