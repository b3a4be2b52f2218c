/*
 * Derives the whole setup from index arithmetic and a few constants, so equal indexes and options
 * give equal contents on every run. SettingsText, ImailCf, ConfigDat and Area build the contents
 * in memory, and WriteSetup turns them into files. The area benchmarks call SettingsText, ImailCf
 * and Area directly, so a change to a formula here reaches them as well. Settings and areas depend
 * on each other: the excluded group has to be one that Area hands out, and the excluded names have
 * to be ones it does not.
 */
#include "bench_setup.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "imail/imail_area.h"
#include "sample/mareas_writer.h"
#include "support/scratch_dir.h"

namespace balvore::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kAddresses = 50;
// Used for the KEEPAREA line and for the record count of MAREAS.DAT, so the file holds just as
// many records as the setting keeps.
constexpr size_t kKeptRecords = 10;  // KEEPAREA below

constexpr uint8_t kEcho = ImailAreaLayout::kEchoMask;
constexpr uint8_t kLocal = ImailAreaLayout::kLocalMask;
constexpr uint8_t kNet = ImailAreaLayout::kNetMask;
constexpr uint8_t kExcludedGroup = 15;

// Five name prefixes give names of 10, 14, 16, 25 and 35 characters.
std::string AreaName(size_t index) {
  static const char* const kPrefixes[] = {
      "", "NET.", "LOCAL.", "FIDONET.REGION.", "INTERNATIONAL.DISCUSSION."};
  char number[16];
  // Pads to five digits: index 7 gives LOCAL.AREA.00007. From index 100000 on the name is one
  // character longer, which still fits the buffer.
  std::snprintf(number, sizeof number, "AREA.%05zu", index);
  return std::string(kPrefixes[index % 5]) + number;
}

// Echo areas in base type 1, local areas in the shared base (type 3), net
// areas in base type 4; every 64th area has base type 2.
uint8_t Attributes(size_t index) {
  const size_t kind = index % 10;
  uint8_t attributes = kind < 7 ? kEcho | 1 : kind < 9 ? kLocal | 3 : kNet | 4;
  // The old type is cleared first, since 1 | 2 would give 3, the type of the shared base. The kind
  // stays: index 63 is still an echo area. Such an index also lands in group 15, as 63 % 16 is 15.
  if (index % 64 == 63) {
    attributes &= static_cast<uint8_t>(~ImailAreaLayout::kBaseTypeMask);
    attributes |= 2;
  }
  return attributes;
}

}  // namespace

std::string SettingsText(const SetupOptions& options) {
  std::string text =
      "; The benchmark's setup.\r\n"
      "IMAILPATH IM\r\n"
      "MAREAPATH MA\r\n"
      "CONFIGPATH CF\r\n"
      "IMPORTAKA\r\n"
      "KEEPAREA " +
      std::to_string(kKeptRecords) +
      "\r\n"
      "EXCLUDEGROUP " +
      std::to_string(kExcludedGroup) + "\r\n";
  // AreaName has no prefix RETIRED, so these lines drop no area, however many there are.
  for (size_t i = 1; i <= options.excluded_names; ++i) {
    text += "EXCLUDEAREA RETIRED.AREA." + std::to_string(i) + "\r\n";
  }
  text +=
      ":BEGINGROUP 0\r\n"
      "READSEC -1 0 0\r\n"
      "WRITESEC -1 0 0\r\n"
      "SYSOPSEC 100 0 0\r\n"
      "STATUS PUBLIC\r\n"
      "ACTIVE YES\r\n"
      "TAGLINE YES\r\n"
      "DAYSOLD -1\r\n"
      "DAYSRCVD 14\r\n"
      "MAXMSGS -1\r\n"
      "AKA -1\r\n"
      "GROUP -1\r\n"
      "ORIGIN \"-1\"\r\n"
      ":END\r\n"
      ":BEGINGROUP 1 2 3\r\n"
      "READSEC 20 0 0\r\n"
      "GROUP NET\r\n"
      "ORIGIN \"The benchmark board\"\r\n"
      ":END\r\n";
  return text;
}

sample::ImailArea Area(size_t index) {
  sample::ImailArea area;
  area.name = AreaName(index);
  area.description = "Benchmark area " + std::to_string(index);
  area.origin = "The benchmark board, area " + std::to_string(index);
  area.path = "C:\\MSGS\\A" + std::to_string(index);
  // Runs through 0 to 15, so indexes 15, 31, 47 and so on carry kExcludedGroup.
  area.group = static_cast<uint8_t>(index % 16);
  area.aka = static_cast<uint8_t>(index % 4);
  area.attributes = Attributes(index);
  // Stays within 1 to 200 and so fits the byte: index 199 gives 200, index 200 gives 1 again.
  area.board = static_cast<uint8_t>(index % 200 + 1);
  area.day_limit = 30;
  area.message_limit = 500;
  area.read_level = 10;
  area.write_level = 20;
  return area;
}

sample::ImailCf ImailCf() {
  sample::ImailCf cf;
  std::vector<uint8_t> every_entry;
  for (int n = 1; n <= kAddresses; ++n) {
    const auto node = static_cast<uint16_t>(n);
    cf.addresses.push_back({n, {2, 280, 5555, node}});
    every_entry.push_back(static_cast<uint8_t>(n));
  }
  // Needs the finished every_entry. Pushed in the loop above, name record n would list only
  // entries 1 to n.
  for (int n = 1; n <= kAddresses; ++n) {
    cf.names.push_back({n, "Benchmark " + std::to_string(n), every_entry});
  }
  cf.shared_base_path = "C:\\MSGS\\SHARED\\";
  return cf;
}

sample::ConfigDat ConfigDat(const SetupOptions& options) {
  sample::ConfigDat dat;
  // The cast keeps the low 8 bits, so the option must not exceed 255; 256 would become 0.
  dat.leading_count = static_cast<uint8_t>(options.leading_entries);
  for (uint16_t i = 1; i <= 5; ++i) {
    dat.akas.push_back({"Old " + std::to_string(i), {1, 100, i, 0}});
  }
  dat.tail = test::Bytes(2000, 0x5A);
  return dat;
}

void WriteSetup(const fs::path& dir, size_t areas,
                const SetupOptions& options) {
  // Comes before the writes because opening a file does not create its directory. It makes `dir`
  // itself too.
  for (const char* sub : {"IM", "CF", "MA"}) fs::create_directories(dir / sub);
  const std::string settings = SettingsText(options);
  test::WriteFileBytes(dir / "BALVORE.CFG",
                       test::Bytes(settings.begin(), settings.end()));
  test::WriteFileBytes(dir / "IM" / "IMAIL.CF", sample::ImailCfFile(ImailCf()));
  test::WriteFileBytes(dir / "CF" / "CONFIG.DAT",
                       sample::ConfigDatFile(ConfigDat(options)));
  test::WriteFileBytes(
      dir / "MA" / "MAREAS.DAT",
      sample::MareasFile(kKeptRecords, AreaLayout::kStandard, 1));

  std::ofstream out(dir / "IM" / "IMAIL.AR",
                    std::ios::binary | std::ios::trunc);
  for (size_t i = 0; i < areas && out; ++i) {
    const test::Bytes record = sample::ImailAreaBytes(Area(i));
    out.write(reinterpret_cast<const char*>(record.data()),
              static_cast<std::streamsize>(record.size()));
  }
  // Closing flushes what the stream still buffers, so a write error may show only here and the
  // check has to follow. An error inside the loop ends it early and reaches the same exception.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + (dir / "IM").string());
}

}  // namespace balvore::bench
