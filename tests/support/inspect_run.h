// Runs balvore-inspect's command line in-process, capturing what it writes;
// a JSON document is kept for the schema test when it asks.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "inspect/listing.h"
#include "support/json_documents.h"

namespace balvore::inspect {

struct InspectResult {
  int exit_code = -1;
  std::string out;
  std::string err;
  // `out` parsed as JSON (throws when it is not one document).
  Json JsonOut() const { return Json::parse(out); }
};

// Tables are `width` columns wide at most, as on a terminal of that width;
// of any width without one, as through a pipe.
inline InspectResult RunInspect(const std::vector<std::string>& arguments,
                                std::optional<size_t> width = std::nullopt) {
  std::ostringstream out, err;
  Output output{out, err, Style(false, width)};
  InspectResult result;
  result.exit_code = Inspect(arguments, output);
  result.out = out.str();
  result.err = err.str();
  test::KeepJsonDocument(arguments, result.out);
  return result;
}

// RFC 4180 rows of a CSV text with CR LF line ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

}  // namespace balvore::inspect
