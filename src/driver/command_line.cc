/*
 * Picks one of three fixed texts to print in place of a run or after it, or none. OptionReply is
 * asked before the run and UsageHint after it, since the hint depends on the RunEnd the run
 * reports. Both only look at the file system and leave the printing to the caller.
 */
#include "driver/command_line.h"

#include "common/version.h"
#include "platform/file_presence.h"

namespace balvore {
namespace {

constexpr char kUsage[] =
    "usage: balvore FILE\n"
    "\n"
    "Converts the message areas of IMAIL 1.7x into CONCORD's MAREAS.DAT and,\n"
    "with IMPORTAKA, IMAIL's addresses into CONCORD's CONFIG.DAT. The settings\n"
    "are read from BALVORE.CFG in the current directory.\n"
    "\n"
    "FILE must name an existing file that can be opened for reading and\n"
    "writing; it serves no other purpose. BALVORE.CFG itself is the usual\n"
    "choice.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Either option counts only as the one argument, and only when no such\n"
    "file exists. The manual: man balvore\n";

constexpr char kVersion[] = "balvore " BALVORE_VERSION "\n";

constexpr char kUsageHint[] =
    "usage: balvore FILE (an existing writable file; balvore --help tells "
    "more)\n";

}  // namespace

std::optional<std::string> OptionReply(std::span<const std::string> arguments,
                                       FileSystem& fs) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& argument = arguments[0];
  const char* reply = nullptr;
  if (argument == "--help" || argument == "-h") reply = kUsage;
  if (argument == "--version") reply = kVersion;
  // Tested as the argument check tests it.
  if (reply == nullptr || OpensForReadWriteFollowingLink(fs, argument)) {
    return std::nullopt;
  }
  return reply;
}

std::optional<std::string> UsageHint(std::span<const std::string> arguments,
                                     FileSystem& fs, const RunEnd& end) {
  // The code alone does not tell how a run ended, so the kind is tested too.
  if (end.kind != RunEndKind::kFatalError ||
      end.exit_code != exit_codes::kArgumentRefused) {
    return std::nullopt;
  }
  EntryKind kind = EntryKind::kMissing;
  // Without an argument nothing is probed and the hint is given.
  if (!arguments.empty() &&
      (fs.Probe(arguments[0], kind) || kind != EntryKind::kMissing)) {
    return std::nullopt;
  }
  return kUsageHint;
}

}  // namespace balvore
