// verify: after a run, holds CONFIG.DAT and MAREAS.DAT to the plan that
// preview --json made before it (the document's member "plan").
//
// MAREAS.DAT must hold the plan's records byte for byte: the carried-over
// records as they stood in the old file, each written area as predicted;
// with IMPORTAKA, CONFIG.DAT the plan's bytes. A record that differs is
// named with each field that differs, planned and found. The plan also
// holds the SHA-256 digests of the files the run reads: BALVORE.CFG,
// IMAIL.CF and IMAIL.AR must still be those, and the .ORG and .BAK the run
// keeps the old file as must hold the old MAREAS.DAT or CONFIG.DAT the plan
// was made on; else the plan was made on other files than the run used, or
// the run has not been made yet, and verify says which.
#pragma once

#include <istream>
#include <string>

#include "inspect/text_output.h"
#include "platform/file_system.h"

namespace balvore::inspect {

struct VerifyOptions {
  std::string plan;  // the file preview --json wrote
};

// Prints what agrees and every difference; returns 0 when everything
// agrees, 1 when something differs, 3 when the plan or a file cannot be
// read (or the plan is none).
[[nodiscard]] int VerifyCommand(const VerifyOptions& options, Output& output);

// The same for the plan `plan` (named `file` in messages, read from its
// start twice) and the files of `fs`.
[[nodiscard]] int Verify(std::istream& plan, const std::string& file,
                         FileSystem& fs, Output& output);

}  // namespace balvore::inspect
