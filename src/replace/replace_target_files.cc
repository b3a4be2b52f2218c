#include "replace/replace_target_files.h"

#include <string>
#include <string_view>

#include "console/display.h"
#include "console/errors.h"
#include "platform/file_exists.h"

namespace balvore {
namespace {

constexpr int kStageRow = 11;
constexpr int kStageDoneColumn = 18;
constexpr std::string_view kStageLine = " \xFE Renaming Files";
constexpr std::string_view kStageDone = ", Done.";
constexpr uint8_t kRenameFailed = 4;

bool Exists(Files& files, const std::string& name) {
  return FileExists(files.file_system(), name);
}

// The old data file goes out of the way: deleted, or kept as the backup.
void RetireDataFile(Files& files, const TargetFiles& names, bool no_backups) {
  if (no_backups) {
    files.Delete(names.data);
  } else {
    files.Rename(names.data, names.backup);
  }
}

// CONFIG.DAT was present at the start of the run, so it is not tested.
void ReplaceConfig(Files& files, const TargetFiles& config,
                   const ConverterSettings& settings) {
  if (!settings.no_backups && Exists(files, config.backup)) {
    files.Delete(config.backup);
  }
  RetireDataFile(files, config, settings.no_backups);
  files.Rename(config.temporary, config.data);
  files.FlushDirectory(config.data);
}

void ReplaceMareas(Console& console, Files& files, const TargetFiles& mareas,
                   const ConverterSettings& settings) {
  if (!settings.no_backups && Exists(files, mareas.data) &&
      Exists(files, mareas.backup)) {
    files.Delete(mareas.backup);
  }
  if (Exists(files, mareas.data)) {
    RetireDataFile(files, mareas, settings.no_backups);
  }
  if (files.TryRename(mareas.temporary, mareas.data)) {
    FatalError(console, kRenameFailed);
  }
  files.FlushDirectory(mareas.data);
}

}  // namespace

void ReplaceTargetFiles(Console& console, Files& files, const RunFiles& names,
                        const ConverterSettings& settings) {
  // A progress count of five digits runs past column 80 onto the next row;
  // that end goes too, so the row stays blank above the farewell.
  console.MoveCursor(1, kStageRow + 1);
  console.ClearToLineEnd();
  console.MoveCursor(1, kStageRow);
  console.ClearToLineEnd();
  console.WriteText(kStageLine);
  if (settings.import_aka) ReplaceConfig(files, names.config, settings);
  ReplaceMareas(console, files, names.mareas, settings);
  console.MoveCursor(kStageDoneColumn, kStageRow);
  console.WriteText(kStageDone);
  console.EndLine();
}

}  // namespace balvore
