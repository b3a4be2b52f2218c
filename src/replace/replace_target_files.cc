#include "replace/replace_target_files.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/run_end.h"
#include "console/display.h"
#include "console/errors.h"

namespace balvore {
namespace {

constexpr int kStageRow = 11;
constexpr int kStageDoneColumn = 18;
constexpr std::string_view kStageLine = " \xFE Renaming Files";
constexpr std::string_view kStageDone = ", Done.";

constexpr size_t kChunk = 2000;  // the chunk of bulk comparisons and copies

// True when the two files hold the same bytes.
bool SameContent(CheckedFiles& files, const std::string& a,
                 const std::string& b) {
  File first = files.Open(a);
  File second = files.Open(b);
  bool same = first.Size() == second.Size();
  std::array<uint8_t, kChunk> first_chunk;
  std::array<uint8_t, kChunk> second_chunk;
  while (same) {
    const size_t moved = first.ReadSome(first_chunk);
    if (moved == 0) break;
    const std::span<uint8_t> part = std::span(second_chunk).first(moved);
    second.Read(part);
    same = std::ranges::equal(std::span(first_chunk).first(moved), part);
  }
  first.Close();
  second.Close();
  return same;
}

// The name a copied backup is written under until it is whole: the .BAK's
// name with the extension BK~ (MAREAS.BK~), as long and in its directory.
std::string CopyName(const TargetFiles& names) {
  std::string name = names.backup;
  name.replace(name.size() - 3, 3, "BK~");
  return name;
}

// Where the file system has no hard links, a backup (the .BAK or the .ORG)
// is a copy, on disk before the data file's name moves on. It is written and
// flushed under a name of its own and only then renamed to `backup`, which
// so never holds a part of it: a crash leaves at most a part copy under that
// other name, which the next copy replaces. The rename never replaces a
// file that took the name meanwhile.
void CopyTo(CheckedFiles& files, const TargetFiles& names,
            const std::string& backup) {
  const std::string copy_name = CopyName(names);
  File data = files.Open(names.data);
  File copy = files.CreateInPlaceOf(copy_name, names.data);
  std::array<uint8_t, kChunk> chunk;
  while (const size_t moved = data.ReadSome(chunk)) {
    copy.Write(std::span(chunk).first(moved));
  }
  copy.Flush();
  data.Close();
  copy.Close();
  files.Rename(copy_name, backup);
}

void KeepAs(CheckedFiles& files, const TargetFiles& names,
            const std::string& backup) {  // a second name, or a copy
  if (!files.TryLink(names.data, backup)) CopyTo(files, names, backup);
}

// The first time the data file is replaced it is also kept as the .ORG,
// which no run replaces or deletes: whatever stands under that name (a
// file, a link, a directory) stays as it is.
void KeepOriginal(CheckedFiles& files, const TargetFiles& names) {
  if (files.Probe(names.original) != EntryKind::kMissing) return;
  KeepAs(files, names, names.original);
}

// The .BAK becomes a second name of the data file (or a copy of it), in
// place of an earlier backup; so does the .ORG when there is none yet. The
// data file keeps its name throughout, and both are on disk before it is
// replaced.
void BackUp(CheckedFiles& files, const TargetFiles& names) {
  KeepOriginal(files, names);
  if (files.Probe(names.backup) == EntryKind::kWritableFile) {
    files.Delete(names.backup);
  }
  KeepAs(files, names, names.backup);
  files.FlushDirectory(names.backup);
}

// With a new file that equals the data file there is nothing to replace:
// the data file and its backup stay as they are.
bool DropIfUnchanged(CheckedFiles& files, const TargetFiles& names) {
  if (!SameContent(files, names.temporary, names.data)) return false;
  files.Delete(names.temporary);
  return true;
}

// CONFIG.DAT was present at the start of the run, so it is not tested. The
// one rename that replaces a file puts the new one under its name.
void ReplaceConfig(CheckedFiles& files, const TargetFiles& config,
                   const ConverterSettings& settings) {
  if (DropIfUnchanged(files, config)) return;
  if (!settings.no_backups) BackUp(files, config);
  files.RenameOver(config.temporary, config.data);
  files.FlushDirectory(config.data);
}

// Without a MAREAS.DAT at the start of the run (or with no writable one) the
// new file takes the name by a rename that never replaces what stands there.
void ReplaceMareas(Console& console, CheckedFiles& files,
                   const TargetFiles& mareas, const ConverterSettings& settings,
                   bool had_mareas) {
  DosError renamed;
  if (!had_mareas) {
    renamed = files.TryRename(mareas.temporary, mareas.data);
  } else {
    if (DropIfUnchanged(files, mareas)) return;
    if (!settings.no_backups) BackUp(files, mareas);
    renamed = files.TryRenameOver(mareas.temporary, mareas.data);
  }
  if (renamed) FatalError(console, exit_codes::kRenameFailed);
  files.FlushDirectory(mareas.data);
}

}  // namespace

void ReplaceTargetFiles(Console& console, CheckedFiles& files,
                        const RunFiles& names,
                        const ConverterSettings& settings, bool had_mareas) {
  // A progress count of five digits runs past column 80 onto the next row;
  // that end goes too, so the row stays blank above the farewell.
  console.MoveCursor(1, kStageRow + 1);
  console.ClearToLineEnd();
  console.MoveCursor(1, kStageRow);
  console.ClearToLineEnd();
  console.WriteText(kStageLine);
  if (settings.import_aka) ReplaceConfig(files, names.config, settings);
  ReplaceMareas(console, files, names.mareas, settings, had_mareas);
  console.MoveCursor(kStageDoneColumn, kStageRow);
  console.WriteText(kStageDone);
  console.EndLine();
}

}  // namespace balvore
