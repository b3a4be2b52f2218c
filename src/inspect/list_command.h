// list: decodes files of the migration and shows every record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inspect/decode.h"
#include "inspect/text_output.h"

namespace balvore::inspect {

enum class ListFormat { kTable, kJson, kCsv };

struct ListOptions {
  std::vector<std::string> files;
  ListFormat format = ListFormat::kTable;
  std::optional<FileKind> kind;      // --type; else from each file's name
  std::optional<AreaLayout> layout;  // --layout; else from the file's size
  bool show_secrets = false;         // a MAREAS record's Password in the clear
};

// The table view: per file its kind and summary, then the records (a table
// when they have few fields, else one block of fields per record). JSON:
// {"files": [listing...]}. CSV: one header row, then one row per record,
// the file name first; every file must then be of one kind (else exit 2).
[[nodiscard]] int ListCommand(const ListOptions& options, Output& output);

}  // namespace balvore::inspect
