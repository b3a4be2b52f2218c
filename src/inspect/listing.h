// Listing: what balvore-inspect decodes from one file, in a form that the
// table, CSV and JSON views and the comparison all read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspect/json_output.h"

namespace balvore::inspect {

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

}  // namespace balvore::inspect
