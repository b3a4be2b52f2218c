// InspectionFiles: the files as a run in the current directory (or in
// `directory`) sees them, read from the host and never written. The settings
// file given to the inspector plays BALVORE.CFG. A directory lock is only
// tested, by a HostFileSystem of its own that gives it back at once, so no
// real run meets a lock of the inspector's; whether a new file replaces an
// entry that is no file, the host's entry says.
#pragma once

#include <string>
#include <string_view>

#include "platform/host_file_system.h"
#include "platform/overlay_file_system.h"

namespace balvore::inspect {

class InspectionFiles {
 public:
  explicit InspectionFiles(const std::string& config,
                           const std::string& directory = ".")
      : host_(directory),
        overlay_(host_,
                 {.test_lock =
                      [directory](std::string_view name) {
                        return HostFileSystem(directory).LockDirectory(name);
                      },
                  .create_replaces =
                      [this](std::string_view name) {
                        return host_.Describe(name).replaceable;
                      },
                  .directory_refusal =
                      [this](std::string_view name) {
                        return host_.Describe(name).directory_refusal;
                      }}) {
    if (config != "BALVORE.CFG") overlay_.MapName("BALVORE.CFG", config);
  }

  HostFileSystem& host() { return host_; }
  OverlayFileSystem& overlay() { return overlay_; }

 private:
  HostFileSystem host_;
  OverlayFileSystem overlay_;
};

}  // namespace balvore::inspect
