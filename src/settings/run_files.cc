/*
 * Joins each directory from the settings directly to its file names, so a directory must already
 * end in its separator; nothing is opened or checked here.
 */
#include "settings/run_files.h"

namespace balvore {
namespace {

TargetFiles TargetFilesIn(std::string_view directory, std::string_view stem) {
  const std::string base = std::string(directory) + std::string(stem);
  return {base + ".DAT", base + ".TMP", base + ".BAK", base + ".ORG"};
}

}  // namespace

RunFiles RunFilesOf(const ConverterSettings& settings) {
  const std::string imail(settings.imail_path.View());
  return {imail + "IMAIL.CF", imail + "IMAIL.AR",
          TargetFilesIn(settings.config_path.View(), "CONFIG"),
          TargetFilesIn(settings.marea_path.View(), "MAREAS")};
}

}  // namespace balvore
