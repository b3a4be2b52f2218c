/*
 * Writes a run's outputs as new files into one directory, or leaves none of them there when an
 * InspectError stops the work. Stage looks at the directory, makes it if missing, then has
 * WriteStaged copy each output from the overlay through a HostFileSystem on that directory. The
 * list of staged files doubles as the undo list: the outer handler deletes what it names.
 * Low-level DosError values become InspectErrors on the way, since the clean-up catches that type.
 */
#include "inspect/stage.h"

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "inspect/text_output.h"
#include "platform/host_file_system.h"
#include "platform/new_directory.h"

namespace balvore::inspect {
namespace {

[[noreturn]] void Refuse(const std::string& directory, std::string_view why) {
  throw InspectError(
      kExitBadFile, fmt::format("cannot write into {}: {}; nothing was written",
                                directory, why));
}

// Writes one output as `file.name` in the directory of `fs`; `created` once
// the file is there, so that a failure removes only files of this call.
void WriteStaged(HostFileSystem& fs, FileSystem& overlay,
                 const RunOutput& output, StagedFile& file, bool& created) {
  const auto check = [&](DosError error, std::string_view what) {
    if (error) {
      throw InspectError(kExitBadFile,
                         fmt::format("cannot {} {}: {}", what, file.name,
                                     DosErrorText(error)));
    }
  };
  // Made only where nothing stands: the directory was empty when it was
  // looked at, and an entry that another program made since stays as it is.
  FileHandle handle;
  if (const DosError error = fs.CreateNew(file.name, handle)) {
    EntryKind kind = EntryKind::kMissing;
    // The probe only picks the message: if it fails or finds nothing, the error of CreateNew
    // itself is reported below.
    if (!fs.Probe(file.name, kind) && kind != EntryKind::kMissing) {
      throw InspectError(
          kExitBadFile,
          fmt::format("cannot create {}: something else made an entry of "
                      "that name meanwhile, which was left as it is",
                      file.name));
    }
    check(error, "create");
  }
  // Reached only after CreateNew succeeded, because check throws on the error that led into the
  // branch above.
  created = true;
  // No model: the permission bits of any new file.
  DosError error = fs.TakeOwnerAndMode(handle, "");
  if (!error) {
    try {
      ReadAsLeft(overlay, output.names.data,
                 [&](std::span<const uint8_t> piece) {
                   // The first failed write is kept in error and turns the remaining pieces into
                   // no-ops.
                   if (!error) error = fs.Write(handle, piece);
                   file.size += piece.size();
                 });
    } catch (...) {
      IgnoreDosError(fs.Close(handle));
      throw;
    }
  }
  if (!error) error = fs.Flush(handle);
  // Closed even when an earlier step failed, so the handle is not leaked; the earlier error is the
  // one reported.
  const DosError closed = fs.Close(handle);
  check(error ? error : closed, "write");
}

}  // namespace

void CheckStagingDirectory(const std::string& directory) {
  using State = NewDirectory::State;
  const NewDirectory found = LookAtNewDirectory(directory);
  switch (found.state) {
    case State::kMissing:
    case State::kEmpty:
      return;
    // Refuse never returns, so this case and those after it need no break.
    case State::kNotEmpty:
      Refuse(directory, "it is not empty (give a new or an empty directory)");
    case State::kNotADirectory:
      Refuse(directory, "it is not a directory");
    case State::kNoParent:
      Refuse(directory, "the directory that would hold it is missing");
    case State::kUnreadable:
      Refuse(directory, found.error);
  }
}

Staged Stage(FileSystem& overlay, const std::vector<RunOutput>& outputs,
             const std::string& directory) {
  CheckStagingDirectory(directory);
  Staged staged{directory, false, {}};
  if (LookAtNewDirectory(directory).state == NewDirectory::State::kMissing) {
    const std::string error = MakeNewDirectory(directory);
    if (!error.empty()) Refuse(directory, error);
    staged.made = true;
  }
  HostFileSystem fs(directory);
  try {
    for (const RunOutput& output : outputs) {
      StagedFile file{output.file_name, 0};
      bool created = false;
      try {
        WriteStaged(fs, overlay, output, file, created);
      } catch (const InspectError&) {
        // The file in progress is not listed yet. With CONFIG.DAT done and MAREAS.DAT refused at
        // its creation, the list holds CONFIG.DAT alone, so the other program's entry survives the
        // clean-up.
        if (created) staged.files.push_back(file);
        throw;
      }
      staged.files.push_back(file);
    }
    // Without outputs there is no last name to pass.
    if (!staged.files.empty()) {
      const DosError error = fs.FlushDirectory(staged.files.back().name);
      if (error) Refuse(directory, DosErrorText(error));
    }
  } catch (const InspectError& error) {
    // Only what this call made goes; the directory stays.
    for (const StagedFile& file : staged.files)
      IgnoreDosError(fs.Delete(file.name));
    throw InspectError(error.exit_code(),
                       fmt::format("{}; the files written into {} were removed",
                                   error.what(), directory));
  }
  return staged;
}

}  // namespace balvore::inspect
