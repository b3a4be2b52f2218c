// check: how balvore reads BALVORE.CFG, line by line, the settings it ends
// with, the files they name, and the traps on the way.
#pragma once

#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "inspect/installation_check.h"
#include "inspect/listing.h"
#include "inspect/settings_check.h"
#include "inspect/warning_codes.h"

namespace balvore::inspect {

struct CheckOptions {
  std::string config = "BALVORE.CFG";  // the file that plays BALVORE.CFG
  std::string argument = "BALVORE.CFG";  // balvore's command-line argument
  bool json = false;
};

// Prints the check, ending with how a run would end; returns 0 without
// warnings, 1 with any, 3 when the settings file cannot be read.
int CheckCommand(const CheckOptions& options, Output& output);

// {"line": n or null, "code", "fails_run", "message"} for each warning.
Json WarningsJson(const std::vector<Warning>& warnings);
// "line 12  code  message" rows; a warning that means the run would fail in
// the tone of failure, the others in the warning tone.
void PrintWarnings(const std::vector<Warning>& warnings, Output& output);

}  // namespace balvore::inspect
