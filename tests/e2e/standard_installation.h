// The installation the end-to-end and terminal tests run the program on: a
// BALVORE.CFG naming the directories imail, concord and concord\msgs, an
// IMAIL.CF with two addresses in use, an IMAIL.AR of six areas of which
// three are converted, a CONFIG.DAT with three old addresses, an old
// MAREAS.DAT and old backups. Alongside, what a run should make of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "e2e/program_run.h"
#include "sample/concord_area_writer.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "settings/converter_settings.h"
#include "support/installation.h"

namespace balvore::test {

// Where the files are, relative to the directory the program runs in.
inline constexpr char kSettingsFile[] = "BALVORE.CFG";
inline constexpr char kImailCfFile[] = "imail/IMAIL.CF";
inline constexpr char kImailArFile[] = "imail/IMAIL.AR";
inline constexpr char kConfigDat[] = "concord/CONFIG.DAT";
inline constexpr char kConfigTmp[] = "concord/CONFIG.TMP";
inline constexpr char kConfigBak[] = "concord/CONFIG.BAK";
inline constexpr char kConfigOrg[] = "concord/CONFIG.ORG";
inline constexpr char kMareasDat[] = "concord/msgs/MAREAS.DAT";
inline constexpr char kMareasTmp[] = "concord/msgs/MAREAS.TMP";
inline constexpr char kMareasBak[] = "concord/msgs/MAREAS.BAK";
inline constexpr char kMareasOrg[] = "concord/msgs/MAREAS.ORG";

// BALVORE.CFG with CR LF line ends; `extra_lines` (switches such as
// IMPORTAKA) stand between the paths and the group blocks.
std::string SettingsText(const std::vector<std::string>& extra_lines);

sample::ImailCf StandardImailCf();
// LOCAL.CHAT (group 0), NET.MAIL (group 2), Bad.Area (excluded by name),
// SHARED.ECHO.AREA (group 1, the shared base), GROUP9.ECHO (excluded
// group) and OLD.BASE (a base type that is skipped).
std::vector<sample::ImailArea> StandardAreas();
sample::ConfigDat OldConfigDat();
// CONFIG.DAT as the address import should write it: OldConfigDat() with
// IMAIL's two addresses in use in place of the three old ones.
sample::ConfigDat NewConfigDat();

// The three accepted areas as CONCORD records, in IMAIL.AR order.
std::vector<sample::ConcordArea> ConvertedAreas();
// The first `count` of them, one after another in `layout`.
Bytes ConvertedAreaFile(AreaLayout layout, size_t count = 3);

// The old MAREAS.DAT (three records) and the old backups.
Bytes OldMareasDat(AreaLayout layout);
Bytes OldMareasBak(AreaLayout layout);
Bytes OldConfigBak();

// Writes all of the above; the old MAREAS files in `old_layout`.
void WriteStandardInstallation(Installation& installation,
                               const std::vector<std::string>& extra_lines,
                               AreaLayout old_layout = AreaLayout::kStandard);

// Screen rows as the program prints them: UTF-8, no trailing blanks.
std::string Stage(std::string_view text);  // " ■ " and the text
std::vector<std::string> BannerRows();     // rows 1 to 6
// Rows 1 to 13 after a successful run of the standard IMAIL.CF (version
// 1.75), with or without the address import.
std::vector<std::string> SuccessfulRunRows(bool import_aka);
// The plain rendering of a screen whose rows are `rows`: each ended by "\n".
std::string PrintedScreen(const std::vector<std::string>& rows);

// Runs the built balvore in the installation's directory.
ProgramResult RunBalvore(const Installation& installation,
                         const std::vector<std::string>& arguments);

}  // namespace balvore::test
