// Reading IMAIL.AR record by record, for the inspector's own look at the
// areas (the EXCLUDEAREA names, the areas a previewed run never reached).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "imail/imail_area.h"
#include "platform/file_system.h"

namespace balvore::inspect {

// Calls `each` with every whole record of the file `name` of `fs` from the
// one at index `first` (from 0) on, in file order, reading a batch of
// records at a time; a partial record at the end is passed over. False when
// the file cannot be opened; a seek or read that fails after it opened
// throws InspectError (exit code 3).
[[nodiscard]] bool ForEachImailArea(
    FileSystem& fs, const std::string& name,
    const std::function<void(const ImailAreaView&)>& each, size_t first = 0);

}  // namespace balvore::inspect
