// Arbitrary BALVORE.CFG bytes through ReadSettings. Whatever the file holds,
// the reader ends, and the settings and the template table keep the forms
// the later stages rely on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/run_end.h"
#include "console/console.h"
#include "files/checked_files.h"
#include "fuzz/invariant.h"
#include "reader/read_settings.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "support/memory_file_system.h"

namespace balvore::fuzz {
namespace {

constexpr size_t kPathCapacity = 79;

// After reading, a path ends in a backslash, unless it is 79 characters long
// and the backslash did not fit.
void RequirePath(const CountedText<kPathCapacity>& path, const char* what) {
  RequireCountedText(path, what);
  const std::string_view text = path.View();
  Require(
      text.size() == kPathCapacity || (!text.empty() && text.back() == '\\'),
      what);
}

void RequireSettings(const ConverterSettings& settings) {
  RequirePath(settings.imail_path, "IMAILPATH ends in a backslash");
  RequirePath(settings.marea_path, "MAREAPATH ends in a backslash");
  RequirePath(settings.config_path, "CONFIGPATH ends in a backslash");
  const ExcludedAreas& areas = settings.excluded_areas;
  Require(areas.count <= ExcludedAreas::kMaxEntries, "at most 255 EXCLUDEAREA");
  for (size_t i = 0; i < areas.count; ++i) {
    RequireCountedText((*areas.entries)[i], "EXCLUDEAREA name");
  }
}

void RequireFlag(uint8_t flag, const char* what) {
  Require(flag == 0 || flag == 1, what);
}

void RequireTemplate(const GroupTemplate& t) {
  RequireCountedText(t.password, "PASSWORD text");
  RequireCountedText(t.group, "GROUP text");
  RequireCountedText(t.origin, "ORIGIN text");
  for (const uint8_t option : t.options) RequireFlag(option, "option flag");
  RequireFlag(t.read_sec_from_imail, "READSEC from-IMAIL flag");
  RequireFlag(t.write_sec_from_imail, "WRITESEC from-IMAIL flag");
  Require(t.status <= kStatusReadOnly, "STATUS value");
  Require(t.users <= kUsersAsk, "USERS value");
  Require(t.reply <= kReplyNone, "REPLY value");
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  test::MemoryFileSystem fs;
  fs.Write("BALVORE.CFG", std::vector<uint8_t>(data, data + size));
  Console console;
  CheckedFiles files(fs, console);
  auto settings = std::make_unique<ConverterSettings>();
  settings->excluded_areas.entries = std::make_unique<ExcludedAreas::Entries>();
  auto templates = std::make_unique<GroupTemplateTable>();
  try {
    ReadSettings(console, files, *settings, *templates);
  } catch (const RunEnd&) {
    // The file is there and reads without error: nothing may end the run.
    fuzz::Require(false, "ReadSettings ended the run");
  }
  fuzz::RequireSettings(*settings);
  for (const GroupTemplate& t : *templates) fuzz::RequireTemplate(t);
  return 0;
}
