// check: how balvore reads BALVORE.CFG, line by line, the settings it ends
// with, the files they name, and the traps on the way.
#pragma once

#include <string>

#include "inspect/text_output.h"

namespace balvore::inspect {

struct CheckOptions {
  std::string config = "BALVORE.CFG";    // the file that plays BALVORE.CFG
  std::string argument = "BALVORE.CFG";  // balvore's command-line argument
  bool json = false;
  bool show_secrets = false;  // passwords in the clear
};

// Prints the check, ending with how a run would end; returns 0 without
// warnings, 1 with any, 3 when the settings file cannot be read.
[[nodiscard]] int CheckCommand(const CheckOptions& options, Output& output);

}  // namespace balvore::inspect
