// Benchmarks of the pure steps of a conversion, on the area mix and the
// settings of the benchmark setup: the filters and the building of one
// MAREAS.DAT record from one IMAIL.AR record and its group's template, the
// address records from a full IMAIL.CF image, and the progress row.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench_setup.h"
#include "common/bytes.h"
#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/aka_records.h"
#include "concord/area_record.h"
#include "console/console.h"
#include "console/display.h"
#include "console/terminal_rendering.h"
#include "files/checked_files.h"
#include "platform/host_file_system.h"
#include "platform/posix_standard_output.h"
#include "reader/read_settings.h"
#include "support/imail_area_record.h"
#include "support/scratch_dir.h"

namespace balvore::bench {
namespace {

// Every kind, name length, group and base type of the mix occurs in this
// many consecutive areas (5 prefixes, 10 kinds, 16 groups, every 64th).
constexpr size_t kMixPeriod = 320;

// The settings and templates of the setup's BALVORE.CFG, read by the
// program's own reader.
struct Settings {
  Settings() {
    settings.excluded_areas.entries =
        std::make_unique<ExcludedAreas::Entries>();
    test::ScratchDir dir;
    dir.Write("BALVORE.CFG", SettingsText());
    HostFileSystem fs(dir.path().string());
    Console console;
    CheckedFiles files(fs, console);
    ReadSettings(console, files, settings, templates);
  }

  ConverterSettings settings;
  GroupTemplateTable templates;
};

const Settings& SetupSettings() {
  static const Settings* settings = new Settings;
  return *settings;
}

std::vector<ImailAreaRecord> MixRecords() {
  std::vector<ImailAreaRecord> records;
  for (size_t i = 0; i < kMixPeriod; ++i) {
    records.push_back(test::RecordOf(Area(i)));
  }
  return records;
}

ImailCfImage SetupImage() {
  const test::Bytes bytes = sample::ImailCfFile(ImailCf());
  ImailCfImage image;
  std::copy_n(bytes.begin(), ImailCfImage::kSize, image.bytes.begin());
  return image;
}

// One accepted record to one MAREAS.DAT record by the run's builder, as the
// area import builds them: each group's record is made at its first area and
// then only patched.
void BM_BuildAreaRecord(benchmark::State& state, AreaLayout layout) {
  const Settings& setup = SetupSettings();
  std::vector<ImailAreaRecord> records = MixRecords();
  std::erase_if(records, [&](const ImailAreaRecord& area) {
    return !AreaAccepted(area, setup.settings);
  });
  const ImailCfImage image = SetupImage();
  AreaRecordBuilder builder(setup.templates, image.SharedBasePath(),
                            setup.settings.use_description);
  ConcordAreaRecord out(LayoutOf(layout));
  size_t next = 0;
  for (auto _ : state) {
    builder.Build(records[next], out.bytes);
    benchmark::DoNotOptimize(out.bytes.data());
    benchmark::ClobberMemory();
    if (++next == records.size()) next = 0;
  }
  if (GetField<ConcordAreaRecord::kRecordMark1>(out.bytes) !=
      ConcordAreaRecord::kMark1) {
    state.SkipWithError("the built record is no MAREAS.DAT record");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_BuildAreaRecord, standard, AreaLayout::kStandard);
BENCHMARK_CAPTURE(BM_BuildAreaRecord, gamma2, AreaLayout::kGamma2);

// The filters of one record, with the setup's 5 EXCLUDEAREA names or with
// the most there can be (255), none of which matches.
void BM_AreaAccepted(benchmark::State& state) {
  ConverterSettings settings;
  settings.excluded_groups = SetupSettings().settings.excluded_groups;
  settings.excluded_areas.entries = std::make_unique<ExcludedAreas::Entries>();
  const auto names = static_cast<size_t>(state.range(0));
  for (size_t i = 0; i < names; ++i) {
    (*settings.excluded_areas.entries)[i].Assign("RETIRED.AREA." +
                                                 std::to_string(i));
  }
  settings.excluded_areas.count = names;
  const std::vector<ImailAreaRecord> records = MixRecords();
  const AreaFilters filters(settings);  // once per run, as the area import
  size_t next = 0;
  int64_t accepted = 0;
  for (auto _ : state) {
    accepted += filters.Accept(records[next]);
    if (++next == records.size()) next = 0;
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AreaAccepted)->ArgName("names")->Arg(5)->Arg(255);

// All 50 addresses in use, each named by 50 records: the most work the
// address-record builder can be given.
void BM_BuildAkaRecords(benchmark::State& state) {
  const ImailCfImage image = SetupImage();
  for (auto _ : state) {
    AkaRecordList list = BuildAkaRecords(image);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * AkaRecordList::kMaxRecords);
}
BENCHMARK(BM_BuildAkaRecords);

// The progress row of one record: on the screen model alone (the plain
// rendering), and through the terminal rendering to /dev/null, which sends
// a frame of the changed cells at most 60 times a second.
void BM_ShowAreaProgress(benchmark::State& state, bool terminal) {
  const int fd = terminal ? open("/dev/null", O_WRONLY) : -1;
  if (terminal && fd < 0) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  Console console(terminal ? std::make_unique<TerminalRendering>(
                                 StandardOutputOnDescriptor(fd))
                           : nullptr);
  const std::vector<ImailAreaRecord> records = MixRecords();
  std::vector<CountedText<255>> names;
  for (const ImailAreaRecord& area : records) {
    names.push_back(
        TextFromCharField(FieldBytes<ImailAreaRecord::kAreaName>(area.bytes)));
  }
  BeginAreaProgress(console);
  int32_t number = 0;
  for (auto _ : state) {
    const size_t next = static_cast<size_t>(number) % names.size();
    ShowAreaProgress(console, names[next].View(), number + 1, kMaxAreas);
    ++number;
  }
  benchmark::DoNotOptimize(console.screen().CursorRow());
  state.SetItemsProcessed(state.iterations());
  if (fd >= 0) close(fd);
}
BENCHMARK_CAPTURE(BM_ShowAreaProgress, screen_model, false);
BENCHMARK_CAPTURE(BM_ShowAreaProgress, terminal_to_dev_null, true);

}  // namespace
}  // namespace balvore::bench

BENCHMARK_MAIN();
