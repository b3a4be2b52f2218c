// InspectionFiles: the files as a run in the current directory sees them,
// read from the host and never written. The settings file given to the
// inspector plays BALVORE.CFG.
#pragma once

#include <string>

#include "platform/host_file_system.h"
#include "platform/overlay_file_system.h"

namespace balvore::inspect {

class InspectionFiles {
 public:
  explicit InspectionFiles(const std::string& config) : overlay_(host_) {
    if (config != "BALVORE.CFG") overlay_.MapName("BALVORE.CFG", config);
  }

  HostFileSystem& host() { return host_; }
  OverlayFileSystem& overlay() { return overlay_; }

 private:
  HostFileSystem host_;
  OverlayFileSystem overlay_;
};

}  // namespace balvore::inspect
