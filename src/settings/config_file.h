// BALVORE.CFG read line by line for both readers (global settings, group
// blocks): each line is cleaned as it is read.
#pragma once

#include "files/checked_files.h"
#include "settings/config_line.h"

namespace balvore {

// Reads the next line of BALVORE.CFG (empty text at the end of the file),
// then applies CleanConfigLine.
void ReadConfigLine(TextFile& file, ConfigLine& line);

}  // namespace balvore
