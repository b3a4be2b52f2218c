// balvore: converts IMAIL's message areas into CONCORD's MAREAS.DAT.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/console.h"
#include "console/plain_rendering.h"
#include "console/terminal_rendering.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "platform/host_file_system.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  balvore::HostFileSystem fs;
  if (const auto reply = balvore::OptionReply(arguments, fs)) {
    std::fputs(reply->c_str(), stdout);
    return 0;
  }

  // Failed writes are reported as errors, not as signals that kill the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  balvore::InstallUserBreakHandler();

  std::unique_ptr<balvore::Rendering> rendering;
  if (isatty(STDOUT_FILENO)) {
    rendering = std::make_unique<balvore::TerminalRendering>(STDOUT_FILENO);
  } else {
    rendering = std::make_unique<balvore::PlainRendering>(STDOUT_FILENO);
  }
  balvore::Console console(std::move(rendering));
  return balvore::Run(arguments, console, fs);
}
