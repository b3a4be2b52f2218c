#include "driver/run.h"

#include <memory>
#include <new>
#include <string>

#include "common/run_end.h"
#include "console/display.h"
#include "console/errors.h"
#include "convert/convert_areas.h"
#include "convert/import_addresses.h"
#include "driver/program_state.h"
#include "files/checked_files.h"
#include "platform/dos_error.h"
#include "platform/file_presence.h"
#include "reader/read_settings.h"
#include "replace/replace_target_files.h"

#ifndef BALVORE_DISTRIBUTION_ADDRESS
#define BALVORE_DISTRIBUTION_ADDRESS "the balvore project page"
#endif

namespace balvore {
namespace {

constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kLightRed = 12;

constexpr std::string_view kTitle = "IMAIL 1.7x to CONCORD O.O1 v1.02";
constexpr std::string_view kBannerLine2 = "Message area converter";
constexpr std::string_view kBannerLine3 =
    "Mail processor areas into BBS message areas";
constexpr std::string_view kBannerLine5 = "Reading settings from BALVORE.CFG";

std::string Block(std::string_view text) {
  return std::string(" ") + kStageMark + " " + std::string(text);
}

class Driver {
 public:
  Driver(std::span<const std::string> arguments, Console& console,
         FileSystem& fs, AreaObserver* areas)
      : arguments_(arguments),
        console_(console),
        fs_(fs),
        files_(fs, console),
        areas_(areas) {}

  void Run();

 private:
  void ShowBanner();
  void ObtainExcludedAreaStorage();
  void CheckArgument();
  void CheckPresence();
  void ReadImailHeader(File& imail_cf);
  void ApplyRevisionGate();
  void LoadImailImage(File& imail_cf);
  void LockTargetDirectories();
  void ShowFarewell();

  std::span<const std::string> arguments_;
  Console& console_;
  FileSystem& fs_;
  CheckedFiles files_;
  AreaObserver* areas_;
  std::unique_ptr<ProgramState> state_;
};

void Driver::Run() {
  console_.ClearScreen();
  ShowBanner();
  ObtainExcludedAreaStorage();
  CheckArgument();
  console_.SetForeground(kLightGreen);
  ReadSettings(console_, files_, state_->settings, state_->templates);
  state_->files = RunFilesOf(state_->settings);
  CheckPresence();
  {
    File imail_cf = files_.Open(state_->files.imail_cf);
    ReadImailHeader(imail_cf);
    ApplyRevisionGate();
    LoadImailImage(imail_cf);
  }
  LockTargetDirectories();
  if (state_->settings.import_aka) {
    ImportAddresses(console_, files_, state_->files, state_->imail_image);
  } else {
    console_.MoveCursor(1, 9);
    console_.WriteText(Block("Skipping Aka-Import."));
    console_.EndLine();
  }
  ConvertAreas(console_, files_, state_->files, state_->settings,
               state_->templates, state_->imail_image, areas_);
  ReplaceTargetFiles(console_, files_, state_->files, state_->settings,
                     state_->had_mareas);
  ShowFarewell();
}

// Rows 1 to 6: four centred lines, rows 4 and 6 blank.
void Driver::ShowBanner() {
  console_.SetForeground(9);
  CenterLine(console_, kTitle);
  console_.SetForeground(11);
  CenterLine(console_, kBannerLine2);
  console_.SetForeground(15);
  CenterLine(console_, kBannerLine3);
  console_.EndLine();
  console_.SetForeground(14);
  CenterLine(console_, kBannerLine5);
  console_.EndLine();
}

// The whole program-wide record, the 255 excluded-area entries included, is
// obtained here; without the memory the run cannot go on.
void Driver::ObtainExcludedAreaStorage() {
  state_.reset(new (std::nothrow) ProgramState());
  if (state_) {
    state_->settings.excluded_areas.entries.reset(new (std::nothrow)
                                                      ExcludedAreas::Entries());
  }
  if (!state_ || !state_->settings.excluded_areas.entries) {
    RunTimeError(console_, dos::kOutOfMemory,
                 CodeLocation::From(Where::current()));
  }
}

// The argument must name a file that opens for reading and writing; a
// symbolic link to one will do. It is tested as given, never cut into
// another name; the message shows at most its first 79 characters.
void Driver::CheckArgument() {
  const std::string argument = arguments_.empty() ? "" : arguments_[0];
  state_->first_argument.Assign(argument);
  if (!OpensForReadWriteFollowingLink(fs_, argument)) {
    FatalError(console_, exit_codes::kArgumentRefused,
               state_->first_argument.View());
  }
}

// Each file is missing when nothing of that name is there or it is no
// writable regular file; a file that is there but fails to open for another
// reason ends the run with that run-time error, before anything is written.
// Whether there is a MAREAS.DAT is decided here, once: the replacement stage
// acts on this answer.
void Driver::CheckPresence() {
  const RunFiles& names = state_->files;
  auto require = [this](const std::string& name, uint8_t code,
                        Where where = Where::current()) {
    if (!files_.Exists(name, where)) FatalError(console_, code, name);
  };
  require(names.config.data, exit_codes::kConfigDatMissing);
  require(names.imail_cf, exit_codes::kImailCfMissing);
  require(names.imail_ar, exit_codes::kImailArMissing);
  state_->had_mareas = files_.Exists(names.mareas.data);
  if (!state_->had_mareas) state_->settings.keep_area_count = 0;
}

void Driver::ReadImailHeader(File& imail_cf) {
  ImailCfHeader& header = state_->imail_header;
  imail_cf.Read(header.bytes);
  console_.MoveCursor(1, 8);
  console_.WriteText(Block("Detected IMAIL "));
  console_.WriteNumber(header.VersionMajor());
  console_.WriteText(".");
  console_.WriteNumber(header.VersionMinor());
  console_.WriteText(" Configuration-Files.");
  console_.EndLine();
}

// Only revision 5 is read; the version numbers take no part in the gate.
void Driver::ApplyRevisionGate() {
  const ImailCfHeader& header = state_->imail_header;
  if (header.RevisionSupported()) return;
  console_.SetForeground(kLightRed);
  console_.WriteText(
      Block("This version of BALVORE only supports IMAIL 1.7x (Rev. 5) !"));
  console_.EndLine();
  if (header.ConfigRevision() < ImailCfHeader::kSupportedRevision) {
    console_.WriteText(
        Block("Maybe you should upgrade IMAIL to a newer version ?!?"));
  } else {
    console_.WriteText(Block("Try to get a new version of BALVORE from ") +
                       BALVORE_DISTRIBUTION_ADDRESS + " !");
  }
  console_.EndLine();
  throw RunEnd{exit_codes::kRevisionGate, RunEndKind::kRevisionGate};
}

void Driver::LoadImailImage(File& imail_cf) {
  imail_cf.Close();
  File reopened = files_.Open(state_->files.imail_cf);
  reopened.Read(state_->imail_image.bytes);
  reopened.Close();
}

// One run at a time: the directories this run writes are locked before its
// first write, so a second run ends here, having changed nothing.
void Driver::LockTargetDirectories() {
  const RunFiles& names = state_->files;
  if (state_->settings.import_aka) files_.LockDirectory(names.config.data);
  files_.LockDirectory(names.mareas.data);
}

void Driver::ShowFarewell() {
  console_.EndLine();
  console_.WriteText(Block("Have a nice day !"));
  console_.EndLine();
}

}  // namespace

int Run(std::span<const std::string> arguments, Console& console,
        FileSystem& fs, AreaObserver* areas, RunEnd* end) {
  RunEnd ended{0, RunEndKind::kSuccess};
  try {
    try {
      Driver(arguments, console, fs, areas).Run();
    } catch (const std::bad_alloc&) {  // memory ran out in a stage
      RunTimeError(console, dos::kOutOfMemory,
                   CodeLocation::From(Where::current()));
    }
  } catch (const RunEnd& early) {
    ended = early;
  }
  try {
    console.Finish();
  } catch (const RunEnd& early) {
    ended = early;  // the last frame found no screen to go to
  }
  if (end != nullptr) *end = ended;
  return ended.exit_code;
}

}  // namespace balvore
