// POSIX hosts have no cell console: a terminal there takes control
// sequences (console/terminal_rendering.h).
#include "platform/cell_console.h"

namespace balvore {

std::unique_ptr<CellConsole> OpenStandardOutputConsole() { return nullptr; }

}  // namespace balvore
