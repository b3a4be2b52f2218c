// The IMAIL setup the benchmarks run on: one BALVORE.CFG, IMAIL.CF,
// CONFIG.DAT and MAREAS.DAT, and an IMAIL.AR of any number of areas, built
// from the test-support writers. The area mix is the same for every count,
// so runs of different sizes differ only in how many records there are.
//
//   <dir>/BALVORE.CFG   paths IM, MA, CF; IMPORTAKA; KEEPAREA 10; group
//                       blocks that take levels, limits, AKA and origin
//                       from IMAIL
//   <dir>/IM/IMAIL.CF   all 50 addresses in use, 50 name records
//   <dir>/IM/IMAIL.AR   the areas
//   <dir>/CF/CONFIG.DAT 3 leading entries, 5 old addresses, a 2000-byte tail
//   <dir>/MA/MAREAS.DAT 10 records to carry over
//
// Two variations make the worst cases: up to 255 EXCLUDEAREA names (none
// of them an area's name) and up to 255 leading entries in CONFIG.DAT.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"

namespace balvore::bench {

// The largest record count the progress total can show.
inline constexpr size_t kMaxAreas = 65535;
// The largest setup: four times that, for the inspector's memory at sizes
// whose total the progress row shows cut to 16 bits.
inline constexpr size_t kMaxSetupAreas = 4 * kMaxAreas;

// What a setup may vary.
struct SetupOptions {
  size_t excluded_names = 5;   // EXCLUDEAREA lines, 0 to 255
  size_t leading_entries = 3;  // CONFIG.DAT's LeadingArrayCount, 0 to 255
};

// BALVORE.CFG of the setup (DOS line ends).
std::string SettingsText(const SetupOptions& options = {});

// Area `index` (from 0) of the mix: mostly echo areas, some local areas in
// the shared message base and some net areas; every 16th area is in the
// excluded group 15 and every 64th has base type 2, so both are skipped.
// Names are 10 to 34 characters long.
sample::ImailArea Area(size_t index);

// IMAIL.CF with all 50 addresses in use and 50 name records, each listing
// every entry, so the address-record builder does its most work.
sample::ImailCf ImailCf();

sample::ConfigDat ConfigDat(const SetupOptions& options = {});

// Writes the whole setup below `dir` (made if missing). IMAIL.AR is written
// record by record, so a large one never sits in memory.
void WriteSetup(const std::filesystem::path& dir, size_t areas,
                const SetupOptions& options = {});

}  // namespace balvore::bench
