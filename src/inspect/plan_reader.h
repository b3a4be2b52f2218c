// Reads the plan (the member "plan" of preview's JSON, see plan.h) as it
// goes, so that a plan of any number of records is read in little memory.
// The rest of preview's document (its areas, warnings, staged files) is
// passed over: checked to be JSON, nothing of it built.
//
// The plan is read twice: first whole but for the records of each output,
// which are only shown to a check one by one as they pass; then, for one
// output at a time, its records in order, read again from where that
// output's "records" start. So the members of an object may stand in any
// order, as JSON allows, and nothing the size of MAREAS.DAT is ever held.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/json_output.h"

namespace balvore::inspect {

// A file that is no plan: exit code 3, "FILE is no plan of balvore-inspect
// preview --json: WHY".
[[noreturn]] void NotAPlan(const std::string& file, std::string_view why);

class PlanReader {
 public:
  // `plan`: the document, at its start, which can be read again from there
  // (a file); `file`: its name in messages.
  PlanReader(std::istream& plan, std::string file)
      : plan_(plan), file_(std::move(file)) {}

  // How much of the document it reads at once: small enough to stay in a
  // core's cache while it is looked through.
  static constexpr size_t kPiece = 256 * 1024;

  // Each item of an output's "records": the output's place in "outputs"
  // and the item's in "records", from 0.
  using RecordTaker =
      std::function<void(size_t output, size_t record, const Json& item)>;

  // The plan, each output's "records" an empty array: its items go to
  // `check` as they pass. Not JSON, a document that is no object or has no
  // member "plan" that is an object, or a member twice in one object of the
  // plan is NotAPlan.
  Json Read(const RecordTaker& check);

  // After Read: the records of the output at `output` in "outputs",
  // handed to `take` in order; their number.
  size_t ForEachRecord(size_t output, const RecordTaker& take);

 private:
  std::istream& plan_;
  std::string file_;
  // Where each output's "records" start in the document, by its place in
  // "outputs"; -1 for an output that has none.
  std::vector<std::streamoff> records_at_;
};

}  // namespace balvore::inspect
