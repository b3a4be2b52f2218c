// preview: what a run of balvore in the current directory would do, found by
// running the converter's own Run on files that are read but never written.
#pragma once

#include <optional>
#include <string>

#include "inspect/text_output.h"

namespace balvore::inspect {

struct PreviewOptions {
  std::string config = "BALVORE.CFG";    // the file that plays BALVORE.CFG
  std::string argument = "BALVORE.CFG";  // balvore's command-line argument
  bool json = false;
  bool csv = false;  // one row per IMAIL area, with its record's fields
  // --area: the IMAIL areas of this name (UTF-8) alone, each whole.
  std::optional<std::string> area;
  bool show_secrets = false;  // passwords in the clear
  // The directory to write the files the run leaves for CONCORD into (a new
  // or empty one); empty: none.
  std::string write;
};

// Prints the preview; returns 0 when the run would end with 0 and there is
// no warning, 1 otherwise (also when no IMAIL area has the name --area
// gives), 3 when the settings file cannot be read or the files cannot be
// written where `write` says.
[[nodiscard]] int PreviewCommand(const PreviewOptions& options, Output& output);

}  // namespace balvore::inspect
