// RunFiles: the full name of every file a run touches, formed once from the
// settings' directories when BALVORE.CFG has been read.
#pragma once

#include <string>
#include <string_view>

#include "settings/converter_settings.h"

namespace balvore {

// The files of one target directory: STEM.DAT, STEM.TMP, STEM.BAK and
// STEM.ORG, the file from before the first run that replaced STEM.DAT.
struct TargetFiles {
  std::string data;
  std::string temporary;
  std::string backup;
  std::string original;
};

// Each name is its directory (ending in a backslash) followed by the file
// name, never cut to a length: a name too long for DOS fails where it is
// used.
struct RunFiles {
  std::string imail_cf;  // IMAILPATH
  std::string imail_ar;  // IMAILPATH
  TargetFiles config;    // CONFIGPATH CONFIG.DAT, .TMP, .BAK, .ORG
  TargetFiles mareas;    // MAREAPATH MAREAS.DAT, .TMP, .BAK, .ORG
};

RunFiles RunFilesOf(const ConverterSettings& settings);

}  // namespace balvore
