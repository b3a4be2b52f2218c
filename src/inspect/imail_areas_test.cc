// ForEachImailArea: every whole record in file order, and a read that fails
// part of the way is an error, not a shorter list of areas.
#include "inspect/imail_areas.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/char_field.h"
#include "inspect/inspect_error.h"
#include "sample/imail_ar_writer.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace balvore::inspect {
namespace {

using sample::ImailArea;
using sample::ImailArFile;
using test::FaultyFileSystem;

// More areas than one batch holds, so a later read can fail.
constexpr int kAreas = 300;

std::vector<ImailArea> Areas() {
  std::vector<ImailArea> areas(kAreas);
  for (int i = 0; i < kAreas; ++i)
    areas[i].name = "AREA." + std::to_string(i + 1);
  return areas;
}

std::vector<std::string> Names(FileSystem& fs, size_t first = 0) {
  std::vector<std::string> names;
  EXPECT_TRUE(ForEachImailArea(
      fs, "IMAIL.AR",
      [&](const ImailAreaView& area) {
        names.emplace_back(
            CharFieldText(FieldBytes<ImailAreaView::kAreaName>(area.bytes)));
      },
      first));
  return names;
}

TEST(ImailAreasTest, GivesEveryWholeRecordInFileOrder) {
  test::MemoryFileSystem memory;
  test::Bytes file = ImailArFile(Areas());
  file.resize(file.size() - 1);  // the last record is cut
  memory.Write("IMAIL.AR", file);
  const std::vector<std::string> names = Names(memory);
  ASSERT_EQ(names.size(), size_t{kAreas - 1});
  EXPECT_EQ(names.front(), "AREA.1");
  EXPECT_EQ(names.back(), "AREA.299");
  // From a later record on, past a batch's end, and from the end.
  const std::vector<std::string> rest = Names(memory, 260);
  ASSERT_EQ(rest.size(), size_t{kAreas - 1 - 260});
  EXPECT_EQ(rest.front(), "AREA.261");
  EXPECT_EQ(rest.back(), "AREA.299");
  EXPECT_TRUE(Names(memory, kAreas - 1).empty());

  std::vector<int> none;
  EXPECT_FALSE(ForEachImailArea(
      memory, "NOSUCH.AR", [&](const ImailAreaView&) { none.push_back(1); }));
  EXPECT_TRUE(none.empty());
}

TEST(ImailAreasTest, AReadThatFailsIsExitCode3) {
  test::MemoryFileSystem memory;
  memory.Write("IMAIL.AR", ImailArFile(Areas()));
  // Calls: 1 open, 2 the first batch, 3 the second.
  for (const int fail_at : {2, 3}) {
    SCOPED_TRACE(fail_at);
    FaultyFileSystem faulty(memory, fail_at, dos::kGeneralFailure);
    try {
      Names(faulty);
      ADD_FAILURE() << "no error";
    } catch (const InspectError& error) {
      EXPECT_EQ(error.exit_code(), kExitBadFile);
      EXPECT_STREQ(
          error.what(),
          "IMAIL.AR cannot be read: a device or input/output error (DOS error 162)");
    }
    EXPECT_EQ(memory.OpenFiles(), 0u);
  }
}

}  // namespace
}  // namespace balvore::inspect
