/*
 * Builds the files of a small installation in memory, for a test to write into a scratch directory
 * before each run. Helpers fill sample structures, the sample writers turn them into file
 * contents, and MakeInstallation stores each result under its relative path. Apart from the area
 * count, the inputs are fixed.
 */
#include "installation.h"

#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "sample/mareas_writer.h"

namespace balvore::test {
namespace {

using sample::ConfigDat;
using sample::ConfigDatFile;
using sample::ImailArea;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;
using sample::MareasFile;

// One more than KEEPAREA 2 carries over, so a run has an old record to drop. With four areas, one
// of them skipped, the new file has 2 + 3 = 5 records.
constexpr size_t kOldMareasRecords = 3;

// Echo (base type 1), local (4), net (0) and a base type 2 area, skipped.
constexpr uint8_t kAttributeCycle[] = {0x81, 0x94, 0xA0, 0x02};

// Names count from 1 while groups cycle by 3 and attributes by 4: four areas get groups 0, 1, 2, 0
// and each attribute byte once.
Bytes ImailAr(size_t area_count) {
  std::vector<ImailArea> areas;
  areas.reserve(area_count);
  for (size_t i = 0; i < area_count; ++i) {
    const std::string number = std::to_string(i + 1);
    areas.push_back({.name = "AREA." + number,
                     .description = "Area number " + number,
                     .path = "C:\\MSG\\A" + number,
                     .group = static_cast<uint8_t>(i % 3),
                     .attributes = kAttributeCycle[i % 4]});
  }
  return ImailArFile(areas);
}

ImailCf SampleImailCf() {
  ImailCf cf;
  cf.addresses = {
      {1, {2, 280, 5555, 0}}, {2, {2, 280, 5555, 1}}, {5, {21, 1, 100, 0}}};
  cf.names = {{3, "Home", {1, 5}}};
  cf.shared_base_path = "C:\\IMAIL\\SHARED";
  return cf;
}

// Only the tail tells CONFIG.DAT from CONFIG.BAK, as both get the same akas.
ConfigDat OldConfig(std::string_view tail) {
  ConfigDat dat;
  dat.akas = {{"Old one", {1, 2, 3, 4}}, {"Old two", {5, 6, 7, 8}}};
  dat.tail = Bytes(tail.begin(), tail.end());
  return dat;
}

}  // namespace

Installation MakeInstallation(size_t area_count) {
  Installation installation;
  // The three paths must match the directories of the files stored below.
  installation.Write("BALVORE.CFG",
                     "CONFIGPATH CF\r\nIMAILPATH IM\r\nMAREAPATH MA\r\n"
                     "IMPORTAKA\r\nKEEPAREA 2\r\n"
                     ":BEGINGROUP 0\r\nACTIVE YES\r\nGROUP -1\r\n:END\r\n");
  installation.Write("CF/CONFIG.DAT", ConfigDatFile(OldConfig("current tail")));
  installation.Write("CF/CONFIG.BAK", ConfigDatFile(OldConfig("earlier tail")));
  installation.Write("IM/IMAIL.CF", ImailCfFile(SampleImailCf()));
  installation.Write("IM/IMAIL.AR", ImailAr(area_count));
  installation.Write("MA/MAREAS.DAT",
                     MareasFile(kOldMareasRecords, AreaLayout::kStandard, 1));
  installation.Write("MA/MAREAS.BAK",
                     MareasFile(kOldMareasRecords, AreaLayout::kStandard, 2));
  return installation;
}

}  // namespace balvore::test
