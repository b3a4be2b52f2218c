// preview --write DIR: the files a run would leave for CONCORD, written into
// a directory of their own, so that a sysop can try them in a copy of
// CONCORD before the real files change. Nothing else is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/run_output.h"
#include "platform/file_system.h"

namespace balvore::inspect {

// Refuses, with an InspectError (exit code 3), a `directory` that is neither
// missing (with the directory above it there) nor an empty directory.
void CheckStagingDirectory(const std::string& directory);

struct StagedFile {
  std::string name;  // in the directory: CONFIG.DAT, MAREAS.DAT
  uint64_t size = 0;
};

struct Staged {
  std::string directory;  // as given
  bool made = false;      // the directory was made for them
  std::vector<StagedFile> files;
};

// Writes each output as the previewed run left it on `overlay` into
// `directory`, making the directory when it is missing: each file new
// (never through an entry that stands there), flushed, then the directory.
// A failure removes the files written so far and is an InspectError (exit
// code 3).
Staged Stage(FileSystem& overlay, const std::vector<RunOutput>& outputs,
             const std::string& directory);

}  // namespace balvore::inspect
