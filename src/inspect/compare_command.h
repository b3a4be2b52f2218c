// compare: two MAREAS files (MAREAS.BAK and MAREAS.DAT, say), their records
// paired by area name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inspect/decode.h"
#include "inspect/inspect.h"

namespace balvore::inspect {

struct CompareOptions {
  std::string old_file;
  std::string new_file;
  bool json = false;
  std::optional<AreaLayout> layout;  // both files; else each from its size
};

// One field that differs between two paired records.
struct FieldChange {
  std::string field;
  const Field* old_value;
  const Field* new_value;
};

// A record of one file and where it is (from 1).
struct AreaRef {
  std::string name;
  size_t record;
};

struct ChangedArea {
  std::string name;
  size_t old_record;
  size_t new_record;
  std::vector<FieldChange> changes;
};

struct Comparison {
  std::vector<AreaRef> added;    // in NEW only, in NEW's order
  std::vector<AreaRef> removed;  // in OLD only, in OLD's order
  std::vector<ChangedArea> changed;  // in NEW's order
  size_t unchanged = 0;
};

// Pairs the records by Name: the k-th record of a name in OLD with the k-th
// of that name in NEW. Every field but the position is compared; a record
// that only moved is unchanged.
Comparison CompareRecords(const std::vector<FieldList>& old_records,
                          const std::vector<FieldList>& new_records);

// Exit code 1 when anything was added, removed or changed.
int CompareCommand(const CompareOptions& options, Output& output);

}  // namespace balvore::inspect
