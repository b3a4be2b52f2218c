// The run-end forecast: every condition a run in the current directory would
// end on that the files tell before the run writes, each a warning of a
// code that fails the run, in the order the run meets them; and the end
// that the first of them brings.
//
// Each condition is decided by the converter's own rules: the argument and
// presence checks (platform/file_presence.h), the revision gate and the sizes
// the driver reads of IMAIL.CF, the address import's layout check of
// CONFIG.DAT, the record sizes of IMAIL.AR and MAREAS.DAT, and the
// directory locks, new files and final rename as the run's file system,
// the inspector's overlay, answers them (it only tests a lock, and keeps
// what it would create in memory). What the files cannot tell before a
// write (a disk that fills, a device that fails) is not foreseen.
#pragma once

#include <string>
#include <vector>

#include "common/run_end.h"
#include "inspect/installation_check.h"
#include "inspect/settings_check.h"
#include "inspect/warning_codes.h"

namespace balvore::inspect {

struct RunEndForecast {
  // The warnings, each of a code that fails the run, in the run's order.
  std::vector<Warning> warnings;
  // The end the first of them brings; success when there is none.
  RunEnd end{0, RunEndKind::kSuccess};
};

// The forecast for a run given `argument`, with `config` playing BALVORE.CFG,
// in `directory` (the current one by default). `check` and `installation`
// are what check found there.
RunEndForecast ForecastRunEnd(const SettingsCheck& check,
                              const Installation& installation,
                              const std::string& config,
                              const std::string& argument,
                              const std::string& directory = ".");

}  // namespace balvore::inspect
