// balvore-make-sample DIR: makes the demo's sample IMAIL and CONCORD
// installation in DIR afresh; afterwards `balvore BALVORE.CFG`, run in DIR,
// converts it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "common/version.h"
#include "platform/standard_output.h"
#include "sample_installation.h"

namespace {

constexpr char kUsage[] =
    "usage: balvore-make-sample DIR\n"
    "\n"
    "Makes a small sample IMAIL and CONCORD installation in DIR (created when\n"
    "missing), with a commented BALVORE.CFG; then run `balvore BALVORE.CFG` in\n"
    "DIR. Its files are written afresh; other files in DIR are left alone.\n"
    "A DIR that holds a BALVORE.CFG, imail or concord of anything but an\n"
    "earlier sample is refused, so that no installation is written over.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "A DIR that starts with '-' is written as ./-name.\n";

}  // namespace

int main(int argc, char** argv) {
  // The texts go out as they are, with "\n" line ends, on every host.
  balvore::UseBinaryStandardStreams();
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help" || argument == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argument == "--version") {
    std::fputs("balvore-make-sample " BALVORE_VERSION "\n", stdout);
    return 0;
  }
  if (argc != 2 || argument.empty() || argument.front() == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    balvore::sample::MakeSampleInstallation(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "balvore-make-sample: %s\n", error.what());
    return 1;
  }
  return 0;
}
