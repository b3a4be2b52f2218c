// balvore: converts IMAIL's message areas into CONCORD's MAREAS.DAT.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/rendering_choice.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "platform/host_file_system.h"
#include "platform/signals.h"
#include "platform/standard_output.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0),
                                           argv + argc);
  balvore::HostFileSystem fs;
  std::unique_ptr<balvore::StandardOutput> output =
      balvore::OpenStandardOutput();
  if (const auto reply = balvore::OptionReply(arguments, fs)) {
    // Nothing is left to tell when the reply cannot be written.
    static_cast<void>(output->Write(*reply));
    return 0;
  }

  balvore::InstallSignalHandlers();
  balvore::Console console(
      balvore::RenderingFor(balvore::OpenStandardOutput()));
  balvore::RunEnd end{};
  const int exit_code = balvore::Run(arguments, console, fs, nullptr, &end);
  if (const auto hint = balvore::UsageHint(arguments, fs, end)) {
    // After the screen, which has gone to standard output.
    std::fputs(hint->c_str(), stderr);
  }
  // The run has ended and shown its screen; a termination request that came
  // meanwhile now ends the process.
  if (const int request = balvore::PendingTermination()) {
    balvore::EndByTermination(request);
  }
  return exit_code;
}
