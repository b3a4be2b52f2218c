// Listing: what balvore-inspect decodes from one file, in a form that the
// table, CSV and JSON views and the comparison all read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspect/json_output.h"

namespace balvore::inspect {

// One named value: `value` is what JSON shows and what a comparison
// compares, `text` what a table or a CSV cell shows. A value shown by its
// word or words (a Status, a set of flags) keeps its number in `number`,
// which JSON shows beside it under the key KEY_value.
struct Field {
  std::string name;
  Json value;
  std::string text;
  std::optional<int64_t> number = std::nullopt;
};

using FieldList = std::vector<Field>;

Field NumberField(std::string name, int64_t value);
Field TextField(std::string name, std::string utf8);
Field FlagField(std::string name, bool on);

// The field of `fields` with that name, or nullptr.
const Field* FindField(const FieldList& fields, std::string_view name);

// The fields as one JSON object, in their order, each under its name in
// snake_case (JsonKey), one with a number also under KEY_value.
Json FieldsJson(const FieldList& fields);

// Where a decoder puts the fields of a record one by one, so that a view
// can write them out as they come. Names and texts are valid during the
// call only.
class FieldSink {
 public:
  virtual ~FieldSink() = default;
  // Shown in decimal.
  virtual void Number(std::string_view name, int64_t value) = 0;
  // Shown as `text` in a table or a CSV cell.
  virtual void Number(std::string_view name, int64_t value,
                      std::string_view text) = 0;
  virtual void Text(std::string_view name, std::string_view utf8) = 0;
  virtual void Flag(std::string_view name, bool on) = 0;
  // A number shown by its word: the word in a table, a CSV cell and JSON,
  // which also keeps the number beside it.
  virtual void Word(std::string_view name, int64_t value,
                    std::string_view word) = 0;
  // A set of flags shown by their words: in JSON an array, in a table or a
  // CSV cell separated by spaces; JSON also keeps the number beside them.
  virtual void Words(std::string_view name, int64_t value,
                     std::span<const std::string> words) = 0;
  // A field of parts, sent between BeginParts and EndParts: JSON shows them
  // as one object, a table or a CSV cell `text` alone.
  virtual void BeginParts(std::string_view name) = 0;
  virtual void EndParts(std::string_view text) = 0;
};

// Collects what it is sent as a FieldList, as NumberField, TextField and
// FlagField make the fields (parts: a JSON object).
class FieldCollector : public FieldSink {
 public:
  explicit FieldCollector(FieldList& fields) : fields_(fields) {}
  void Number(std::string_view name, int64_t value) override;
  void Number(std::string_view name, int64_t value,
              std::string_view text) override;
  void Text(std::string_view name, std::string_view utf8) override;
  void Flag(std::string_view name, bool on) override;
  void Word(std::string_view name, int64_t value,
            std::string_view word) override;
  void Words(std::string_view name, int64_t value,
             std::span<const std::string> words) override;
  void BeginParts(std::string_view name) override;
  void EndParts(std::string_view text) override;

 private:
  void Add(std::string_view name, Json value, std::string text,
           std::optional<int64_t> number = std::nullopt);
  FieldList& fields_;
  bool in_parts_ = false;
};

// Sends each field of `fields` to `sink`, as its decoder would have.
void SendFields(const FieldList& fields, FieldSink& sink);

// Writes the fields it is sent as the members of the JSON object that
// FieldsJson would make of them; the writer stands inside that object.
class JsonFieldSink : public FieldSink {
 public:
  explicit JsonFieldSink(JsonWriter& json) : json_(json) {}
  void Number(std::string_view name, int64_t value) override;
  void Number(std::string_view name, int64_t value,
              std::string_view text) override;
  void Text(std::string_view name, std::string_view utf8) override;
  void Flag(std::string_view name, bool on) override;
  void Word(std::string_view name, int64_t value,
            std::string_view word) override;
  void Words(std::string_view name, int64_t value,
             std::span<const std::string> words) override;
  void BeginParts(std::string_view name) override;
  void EndParts(std::string_view text) override;

 private:
  // Writes the key of `name`, and with `value` the key of its number.
  void Key(std::string_view name);
  void ValueOf(int64_t value);
  JsonWriter& json_;
  std::string key_;  // the last key written, kept for its room
};

struct Listing {
  std::string file;          // as given on the command line
  std::string kind;          // imail-cf, imail-ar, mareas, config
  FieldList summary;         // facts about the whole file
  std::string records_name;  // "areas", "records", "addresses"
  std::vector<FieldList> records;
};

// {"file", "kind", the summary fields, records_name: [records]}, each
// field under its key in snake_case.
Json ListingJson(const Listing& listing);

}  // namespace balvore::inspect
