/*
 * Provides the sample installation the end-to-end tests convert, together with the files and
 * screen text expected afterwards. WriteStandardInstallation puts the settings, the IMAIL files
 * and the old CONCORD files into an Installation, and RunBalvore runs the program there.
 * ConvertedAreas, NewConfigDat and the row functions hold the expected results as hand-written
 * values, not computed from the input. A change to the settings lines or to StandardAreas
 * therefore needs the matching change in the expected values.
 */
#include "e2e/standard_installation.h"

#include "concord/concord_area.h"
#include "sample/mareas_writer.h"

namespace balvore::test {
namespace {

using sample::ConcordArea;
using sample::ConcordAreaBytes;
using sample::ConfigDat;
using sample::ConfigDatFile;
using sample::ImailArea;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;
using sample::MareasFile;
using sample::SecurityBytes;

constexpr char kBlockUtf8[] = "\xE2\x96\xA0";  // U+25A0, 0xFE of code page 437
constexpr int kScreenColumns = 80;

// The group-0 block takes the day limit, the message limit, the AKA, the
// group number, the origin and the read level from IMAIL; the block of
// group 2 starts from it and sets its own status, password, write access,
// group text and origin.
constexpr const char* kHeadLines[] = {
    "; BALVORE.CFG of the end-to-end tests",
    "IMAILPATH imail",
    "MAREAPATH concord\\msgs",
    "configpath concord",
    "EXCLUDEAREA Bad.Area",
    "EXCLUDEGROUP 9",
};
constexpr const char* kBlockLines[] = {
    ":BEGINGROUP 0",
    "ACTIVE YES",
    "READSEC -1 0 0",
    "DAYSOLD -1",
    "MAXMSGS -1",
    "AKA -1",
    "GROUP -1",
    "ORIGIN \"-1\"",
    ":END",
    ":BEGINGROUP 2",
    "STATUS private",
    "PASSWORD \"secret\"",
    "WRITESEC 50 3 250 XXXXXXXX OOOOOOOO",
    "GROUP NET",
    "ORIGIN \"Net origin\"",
    ":END",
};

// The column counts from 1, so one space fewer goes in front: 22 characters give column (80 - 22)
// / 2 = 29 and 28 spaces. Nothing is added on the right. The text may have at most 78 characters,
// which keeps the column at 1 or more.
std::string Centred(std::string_view text) {
  const size_t column = (kScreenColumns - text.size()) / 2;
  return std::string(column - 1, ' ') + std::string(text);
}

// An AKA name as the import writes it: the first 15 bytes of the 21-byte
// NUL-padded name field, NUL bytes included.
std::string AkaName(std::string text) {
  // "Home" becomes 4 letters and 11 NUL bytes; a name longer than 15 is cut.
  text.resize(15, '\0');
  return text;
}

}  // namespace

// The extra lines go between the head and the first :BEGINGROUP, so they stand outside the group
// blocks. Each line ends in CR LF.
std::string SettingsText(const std::vector<std::string>& extra_lines) {
  std::string text;
  for (const char* line : kHeadLines) text += std::string(line) + "\r\n";
  for (const std::string& line : extra_lines) text += line + "\r\n";
  for (const char* line : kBlockLines) text += std::string(line) + "\r\n";
  return text;
}

ImailCf StandardImailCf() {
  ImailCf cf;
  cf.version_major = 1;
  cf.version_minor = 75;
  cf.addresses = {{1, {2, 280, 5555, 0}}, {3, {2, 280, 5555, 1}}};
  // The last member lists address numbers, not positions: "Point" lists 3 and so means
  // 2:280/5555.1, the second entry of `addresses`. NewConfigDat expects that pairing.
  cf.names = {{1, "Home", {1}}, {2, "Point", {3}}};
  cf.shared_base_path = "msgs\\shared";
  return cf;
}

std::vector<ImailArea> StandardAreas() {
  ImailArea local{.name = "LOCAL.CHAT",
                  .description = "Chat among locals",
                  .origin = "The sample BBS, local",
                  .path = "msgs\\chat",
                  .group = 0,
                  .aka = 1,
                  .attributes = 0x91,
                  .day_limit = 30,
                  .message_limit = 500,
                  .read_level = 10,
                  .write_level = 20};
  ImailArea net{.name = "NET.MAIL",
                .description = "Netmail",
                .origin = "not used",
                .path = "msgs\\net",
                .group = 2,
                .aka = 2,
                .attributes = 0xA4,
                .day_limit = 14,
                .message_limit = 200,
                .read_level = 5,
                .write_level = 7};
  // Dropped by name through EXCLUDEAREA, as GROUP9.ECHO below is through EXCLUDEGROUP 9.
  ImailArea excluded{
      .name = "Bad.Area", .path = "msgs\\bad", .attributes = 0x84};
  // Group 1 has no block of its own in the settings. Its path is a decoy: the converted area gets
  // shared_base_path from IMAIL.CF instead.
  ImailArea shared{.name = "SHARED.ECHO.AREA",
                   .description = "Shared echo",
                   .origin = "Shared origin",
                   .path = "msgs\\unused",
                   .group = 1,
                   .aka = 3,
                   .attributes = 0x83,
                   .board = 17,
                   .read_level = 30,
                   .write_level = 40};
  ImailArea group9{.name = "GROUP9.ECHO",
                   .path = "msgs\\g9",
                   .group = 9,
                   .attributes = 0x84};
  // ConvertedAreas leaves this one out too; it is the only area here with attributes 0x82.
  ImailArea old_base{
      .name = "OLD.BASE", .path = "msgs\\old", .attributes = 0x82};
  return {local, net, excluded, shared, group9, old_base};
}

ConfigDat OldConfigDat() {
  ConfigDat dat;
  dat.leading_count = 1;
  dat.akas = {{"Old", {1, 1, 1, 0}, 0x11111111},
              {"Older", {1, 1, 2, 0}, 0x22222222},
              {"Oldest", {1, 1, 3, 0}, 0x33333333}};
  const std::string tail = "CONFIG TAIL";
  dat.tail = Bytes(tail.begin(), tail.end());
  return dat;
}

// Starts from the old file because the import replaces just the AKA list: the leading count and
// the tail must come through unchanged. Three old AKAs against two new ones also shows that no old
// entry is left behind.
ConfigDat NewConfigDat() {
  ConfigDat dat = OldConfigDat();
  dat.akas = {{AkaName("Home"), {2, 280, 5555, 0}},
              {AkaName("Point"), {2, 280, 5555, 1}}};
  return dat;
}

// The areas that survive, in the order of StandardAreas. Read levels come from IMAIL through
// READSEC -1, while the IMAIL write levels 20, 7 and 40 appear nowhere, as no block asks for them.
std::vector<ConcordArea> ConvertedAreas() {
  ConcordArea local{.attribute_flags = 1,
                    .base_type = 2,
                    .path = "msgs\\chat",
                    .name = "LOCAL.CHAT",
                    .short_name = "LOCAL.CHAT",
                    .group_text = "000",
                    .kind = 0,
                    .read = {.level = 10},
                    .days_old = 30,
                    .max_messages = 500,
                    .aka = 1,
                    .origin = "The sample BBS, local"};
  // WRITESEC 50 3 250 XXXXXXXX OOOOOOOO from the group-2 block: 250 is kept in hundreds as 2, the
  // eight X fill the first byte of the X marks and the eight O the second byte of the O marks.
  SecurityBytes net_write{.level = 50, .second = 3, .third_div100 = 2};
  net_write.x_marks[0] = 0xFF;
  net_write.o_marks[1] = 0xFF;
  // The origin, group text, status and password come from the group-2 block; the day limit 14,
  // message limit 200 and AKA 2 are IMAIL's, through the -1 values group 2 starts from.
  ConcordArea net{.attribute_flags = 1,
                  .base_type = 1,
                  .path = "msgs\\net",
                  .name = "NET.MAIL",
                  .short_name = "NET.MAIL",
                  .group_text = "NET",
                  .password = "secret",
                  .kind = 2,
                  .status = 1,
                  .read = {.level = 5},
                  .write = net_write,
                  .days_old = 14,
                  .max_messages = 200,
                  .aka = 2,
                  .origin = "Net origin"};
  ConcordArea shared{.attribute_flags = 1,
                     .base_type = 0,
                     .path = "msgs\\shared",
                     .name = "SHARED.ECHO.AREA",
                     .short_name = "SHARED.ECHO.",
                     .group_text = "001",
                     .board = 17,
                     .kind = 1,
                     .read = {.level = 30},
                     .aka = 3,
                     .origin = "Shared origin"};
  return {local, net, shared};
}

// The first `count` converted areas as consecutive records, so 2 gives LOCAL.CHAT and NET.MAIL.
// `count` must not exceed the three areas. The layout decides the record size.
Bytes ConvertedAreaFile(AreaLayout layout, size_t count) {
  Bytes file;
  const std::vector<ConcordArea> areas = ConvertedAreas();
  for (size_t i = 0; i < count; ++i) {
    const Bytes record =
        ConcordAreaBytes(areas[i], LayoutOf(layout).record_size);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

// The old .DAT and .BAK differ in record count and in the last argument, so a test can tell which
// of them a file on disk came from.
Bytes OldMareasDat(AreaLayout layout) { return MareasFile(3, layout, 0x51); }
Bytes OldMareasBak(AreaLayout layout) { return MareasFile(1, layout, 0x77); }

Bytes OldConfigBak() {
  const std::string text = "an old CONFIG.BAK";
  return Bytes(text.begin(), text.end());
}

// Everything goes through Installation::Write, so written() holds the whole tree before the run
// and a test only has to apply the expected changes. Both old MAREAS files get the same layout.
void WriteStandardInstallation(Installation& installation,
                               const std::vector<std::string>& extra_lines,
                               AreaLayout old_layout) {
  installation.Write(kSettingsFile, SettingsText(extra_lines));
  installation.Write(kImailCfFile, ImailCfFile(StandardImailCf()));
  installation.Write(kImailArFile, ImailArFile(StandardAreas()));
  installation.Write(kConfigDat, ConfigDatFile(OldConfigDat()));
  installation.Write(kConfigBak, OldConfigBak());
  installation.Write(kMareasDat, OldMareasDat(old_layout));
  installation.Write(kMareasBak, OldMareasBak(old_layout));
}

std::string Stage(std::string_view text) {
  return std::string(" ") + kBlockUtf8 + " " + std::string(text);
}

// Successful and fatal runs both begin with these rows; callers append their own after the final
// empty one.
std::vector<std::string> BannerRows() {
  return {Centred("IMAIL 1.7x to CONCORD O.O1 v1.02"),
          Centred("Message area converter"),
          Centred("Mail processor areas into BBS message areas"),
          "",
          Centred("Reading settings from BALVORE.CFG"),
          ""};
}

// `import_aka` changes a single row. Without extra settings lines the run skips the import, so
// such tests pass false.
std::vector<std::string> SuccessfulRunRows(bool import_aka) {
  std::vector<std::string> rows = BannerRows();
  rows.insert(
      rows.end(),
      {Stage("Reading Configuration, Done."),
       Stage("Detected IMAIL 1.75 Configuration-Files."),
       import_aka ? Stage("Importing Akas from IMAIL.CF to CONFIG.DAT, Done.")
                  : Stage("Skipping Aka-Import."),
       Stage("Importing Areas from IMAIL.AR to MAREAS.DAT, Done."),
       Stage("Renaming Files, Done."), "", Stage("Have a nice day !")});
  return rows;
}

// The last row ends in a newline as well, and an empty row is a bare newline.
std::string PrintedScreen(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

ProgramResult RunBalvore(const Installation& installation,
                         const std::vector<std::string>& arguments) {
  // The installation is the working directory, so file names in `arguments` and the relative paths
  // in the settings are found there.
  return RunProgram(BALVORE_PROGRAM, arguments, installation.path());
}

}  // namespace balvore::test
