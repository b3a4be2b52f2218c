// compare: two MAREAS files (MAREAS.BAK and MAREAS.DAT, say), their records
// paired by area name, or two CONFIG files, their address lists paired by
// address.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inspect/decode.h"
#include "inspect/text_output.h"

namespace balvore::inspect {

struct CompareOptions {
  std::string old_file;
  std::string new_file;
  bool json = false;
  std::optional<AreaLayout> layout;  // both files; else each from its size
  // kMareas or kConfig for both files; else the kind their names tell.
  std::optional<FileKind> kind;
};

// What pairs the records of one kind of file, and the names that show it.
struct Pairing {
  std::string_view key_field;       // the field that pairs: "Name"
  std::string_view position_field;  // the record's place, from 1: "Record"
  std::string_view key_json;        // "name"
  std::string_view position_json;   // "record"
  std::string_view records;         // "records"
};

// MAREAS records by area name; CONFIG addresses by address.
inline constexpr Pairing kAreaPairing{"Name", "Record", "name", "record",
                                      "records"};
inline constexpr Pairing kAddressPairing{"Address", "Number", "address",
                                         "number", "addresses"};

// One field that differs between two paired records.
struct FieldChange {
  std::string field;
  const Field* old_value;
  const Field* new_value;
};

// A record of one file, by its key, and where it is (from 1).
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

// Pairs the records by the pairing's key: the k-th record of a key in OLD
// with the k-th of that key in NEW. Every field but the position is
// compared; a record that only moved is unchanged.
Comparison CompareRecords(const std::vector<FieldList>& old_records,
                          const std::vector<FieldList>& new_records,
                          const Pairing& pairing = kAreaPairing);

// Exit code 1 when anything was added, removed or changed; 2 when the two
// files are not of one kind, or of a kind compare does not take.
int CompareCommand(const CompareOptions& options, Output& output);

}  // namespace balvore::inspect
