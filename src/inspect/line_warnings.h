// The warnings of BALVORE.CFG's lines and blocks, drawn only from the facts
// the settings reader told about them.
#pragma once

#include <vector>

#include "inspect/settings_check.h"

namespace balvore::inspect {

// Every line's and block's warnings, in line order; on one line, those of the
// line's words first, then its keywords' in the order they acted, then its
// block's.
std::vector<Warning> LineWarnings(const SettingsCheck& check);

}  // namespace balvore::inspect
