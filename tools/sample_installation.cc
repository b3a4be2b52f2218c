#include "sample_installation.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "sample/concord_area_writer.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "settings/group_template.h"

namespace balvore::sample {
namespace {

namespace fs = std::filesystem;

// IMAIL's area attribute byte: the low four bits are the message base type,
// the high ones tell echo, local and net areas apart.
constexpr uint8_t kEcho = ImailAreaLayout::kEchoMask;
constexpr uint8_t kLocal = ImailAreaLayout::kLocalMask;
constexpr uint8_t kNet = ImailAreaLayout::kNetMask;
constexpr uint8_t kSharedBase = 3;  // one base shared by many areas
constexpr uint8_t kSkippedBase = 2, kUnusedBase = 15;  // not converted

// Read by balvore from the directory it runs in; CR LF line ends, as a DOS
// editor saves it.
constexpr const char* kSettingsLines[] = {
    "; BALVORE.CFG - settings of the IMAIL to CONCORD message area converter",
    "; A semicolon starts a comment. The keyword that starts a line may be",
    "; written in any case; values are taken as written, one per line. The",
    "; paths below are relative to the directory balvore runs in; \\ and /",
    "; both separate.",
    "",
    "; Where IMAIL keeps IMAIL.CF and IMAIL.AR.",
    "IMAILPATH imail",
    "; Where CONCORD's MAREAS.DAT is written (the old one becomes MAREAS.BAK).",
    "MAREAPATH concord\\msgs",
    "; Where CONCORD's CONFIG.DAT is; it must be there even without IMPORTAKA.",
    "CONFIGPATH concord",
    "",
    "; Copy IMAIL's network addresses into CONFIG.DAT (old one: CONFIG.BAK).",
    "IMPORTAKA",
    "; Carry the first two areas of the old MAREAS.DAT over, ahead of the",
    "; converted ones.",
    "KEEPAREA 2",
    "; Leave one area out, by its IMAIL name (letter case counts).",
    "EXCLUDEAREA BADNEWS.ECHO",
    "; Leave every area of IMAIL group 9 out.",
    "EXCLUDEGROUP 9",
    "",
    "; Group 0: the defaults. Every group without a block of its own gets",
    "; them, and every later block starts from them.",
    ":BEGINGROUP 0",
    "; Access: a level, two more numbers, then 80 marks in ten groups of eight",
    "; (X or O sets a mark, anything else leaves it clear). A level of -1",
    "; takes the area's level from IMAIL, so SYSOP stays the sysop's own.",
    "READSEC -1 0 0 X------- -------- -------- -------- -------- "
    "-------- -------- -------- -------- --------",
    "WRITESEC -1 0 0",
    "SYSOPSEC 100 0 0",
    "; Who may read: BOTH, PRIVATE, PUBLIC or RONLY.",
    "STATUS PUBLIC",
    "; The area is active; old messages may be deleted.",
    "ACTIVE YES",
    "DELETE YES",
    "; Keep messages 60 days, at most 1000 of them; send with address 1.",
    "DAYSOLD 60",
    "MAXMSGS 1000",
    "AKA 1",
    "; The CONCORD group text and the origin line of the areas.",
    "GROUP GEN",
    "ORIGIN \"The Sample BBS - a balvore demo\"",
    ":END",
    "",
    "; Group 1: echomail, read without mark 1 (this READSEC has no marks).",
    "; -1 for the limits and the address takes IMAIL's values, GROUP -1 the",
    "; IMAIL group number as three digits, ORIGIN \"-1\" IMAIL's origin line.",
    ":BEGINGROUP 1",
    "READSEC -1 0 0",
    "STATUS PUBLIC",
    "TAGLINE YES",
    "DAYSOLD -1",
    "MAXMSGS -1",
    "AKA -1",
    "GROUP -1",
    "ORIGIN \"-1\"",
    ":END",
    "",
    "; Groups 2 and 3: netmail, private, answered by netmail, with files.",
    ":BEGINGROUP 2 3",
    "READSEC 20 0 0 XX------ -------- -------- -------- -------- "
    "-------- -------- -------- -------- --------",
    "STATUS PRIVATE",
    "REPLY NET",
    "ATTACHES YES",
    "AKA -1",
    "GROUP -1",
    "ORIGIN \"-1\"",
    ":END",
};

std::string SettingsText() {
  std::string text;
  for (const char* line : kSettingsLines) text += std::string(line) + "\r\n";
  return text;
}

// IMAIL 1.75: a FidoNet node with one point, and one address in a second
// network.
ImailCf SampleImailCf() {
  ImailCf cf;
  cf.version_major = 1;
  cf.version_minor = 75;
  cf.config_revision = 5;
  cf.addresses = {
      {1, {2, 280, 5555, 0}}, {2, {2, 280, 5555, 1}}, {3, {21, 1, 100, 0}}};
  cf.names = {{1, "FidoNet", {1, 2}}, {2, "OtherNet", {3}}};
  cf.shared_base_path = "msgs\\shared";
  return cf;
}

ImailArea Area(std::string name, std::string description, uint8_t group,
               uint8_t attributes, std::string path) {
  ImailArea area;
  area.name = std::move(name);
  area.description = std::move(description);
  area.group = group;
  area.attributes = attributes;
  area.path = std::move(path);
  area.origin = "The Sample BBS, Sampletown (2:280/5555)";
  area.aka = 1;
  area.day_limit = 30;
  area.message_limit = 500;
  area.read_level = 10;
  area.write_level = 20;
  return area;
}

std::vector<ImailArea> ImailAreas() {
  std::vector<ImailArea> areas = {
      Area("GENERAL", "General chat", 0, kLocal | 4, "msgs\\general"),
      Area("SYSOP", "Sysop only", 0, kLocal | 4, "msgs\\sysop"),
      Area("BBS.SOFTWARE", "BBS software", 1, kEcho | 4, "msgs\\bbssoft"),
      Area("RETRO.COMPUTING", "Old computers", 1, kEcho | 1, "msgs\\retro"),
      Area("HAM.RADIO", "Amateur radio", 1, kEcho | kSharedBase, ""),
      Area("ASTRONOMY", "Stars and planets", 1, kEcho | kSharedBase, ""),
      Area("BADNEWS.ECHO", "Left out by name", 1, kEcho | 4, "msgs\\bad"),
      Area("OLD.FORMAT", "A base type not converted", 1, kEcho | kSkippedBase,
           "msgs\\oldfmt"),
      Area("PASSTHRU", "Passed through, no base", 1, kEcho | kUnusedBase, ""),
      Area("NETMAIL", "FidoNet netmail", 2, kNet | 4, "msgs\\netmail"),
      Area("OTHERNET.MAIL", "OtherNet netmail", 3, kNet | 1, "msgs\\othernet"),
      Area("TEST.AREA", "Group 9, left out", 9, kLocal | 4, "msgs\\test"),
  };
  areas[1].options = ImailAreaLayout::kHiddenMask;
  areas[1].read_level = 100;
  areas[1].write_level = 100;
  areas[2].day_limit = 90;
  areas[2].message_limit = 2000;
  areas[3].origin = "Retro corner of the Sample BBS";
  areas[4].board = 1;
  areas[5].board = 2;
  areas[9].aka = 2;
  areas[10].aka = 3;
  return areas;
}

// The AttributeFlags bit of a group block's YES/NO option.
consteval uint32_t Flag(std::string_view keyword) {
  return kYesOptions[OptionIndex(keyword)].attribute_flag;
}

// CONCORD's message areas before the first conversion: the board's own two
// areas, which KEEPAREA carries over, and an echo area the sysop once set up
// by hand, which the conversion writes anew from IMAIL's. The levels are the
// board's: 5 a new caller, 10 a validated one (with mark 1), 20 one who may
// write netmail, 100 the sysop.
std::vector<ConcordArea> OldConcordAreas() {
  constexpr uint8_t kBaseType = 1;  // the base of IMAIL's type 4 areas
  const SecurityBytes new_caller{.level = 5};
  const SecurityBytes validated{.level = 10, .x_marks = {0x01}};
  const SecurityBytes sysop{.level = 100};
  const std::string board_origin = "The Sample BBS - a balvore demo";
  const ConcordArea comments{.attribute_flags = Flag("ACTIVE") | Flag("DELETE"),
                             .base_type = kBaseType,
                             .path = "msgs\\comments",
                             .name = "Comments to the sysop",
                             .short_name = "COMMENTS",
                             .group_text = "GEN",
                             .kind = ConcordAreaRecord::kKindLocal,
                             .status = kStatusPrivate,
                             .reply = kReplyNormal,
                             .users = kUsersRealName,
                             .read = new_caller,
                             .write = new_caller,
                             .sysop = sysop,
                             .days_old = 90,
                             .max_messages = 200,
                             .aka = 1,
                             .origin = board_origin};
  const ConcordArea news{.attribute_flags = Flag("ACTIVE") | Flag("DELETE"),
                         .base_type = kBaseType,
                         .path = "msgs\\news",
                         .name = "Board news",
                         .short_name = "NEWS",
                         .group_text = "GEN",
                         .kind = ConcordAreaRecord::kKindLocal,
                         .status = kStatusPublic,
                         .reply = kReplyNone,
                         .users = kUsersRealName,
                         .read = new_caller,
                         .write = sysop,
                         .sysop = sysop,
                         .days_old = 365,
                         .max_messages = 100,
                         .aka = 1,
                         .origin = board_origin};
  // Set up when the board was still node 2:280/1, as CONFIG.DAT has it.
  const ConcordArea echo{
      .attribute_flags = Flag("ACTIVE") | Flag("DELETE") | Flag("TAGLINE"),
      .base_type = kBaseType,
      .path = "msgs\\bbssoft",
      .name = "BBS.SOFTWARE",
      .short_name = "BBS.SOFTWARE",
      .group_text = "ECH",
      .kind = ConcordAreaRecord::kKindEcho,
      .status = kStatusPublic,
      .reply = kReplyBoth,
      .users = kUsersBoth,
      .read = validated,
      .write = {.level = 20},
      .sysop = sysop,
      .days_old = 30,
      .max_messages = 500,
      .aka = 1,
      .origin = "The Sample BBS, Sampletown (2:280/1)"};
  return {comments, news, echo};
}

// CONCORD's configuration as it stands before the first conversion: two
// entries ahead of its address list, which holds only the old node number.
ConfigDat ConcordConfig() {
  ConfigDat dat;
  dat.leading_count = 2;
  dat.akas = {{"FidoNet", {2, 280, 1, 0}}};
  const std::string tail = "CONCORD configuration tail";
  dat.tail = Bytes(tail.begin(), tail.end());
  return dat;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void Put(const fs::path& file, std::string_view text) {
  Put(file, Bytes(text.begin(), text.end()));
}

bool IsThere(const fs::path& path) {
  return fs::exists(fs::symlink_status(path));
}

// What the sample replaces may belong to an installation of the sysop's
// own: BALVORE.CFG beside the imail and concord directories is how a real
// one is laid out too. Only an earlier sample is replaced, and that is known
// by its BALVORE.CFG, which no run of balvore changes.
void CheckOnlyAnEarlierSampleIsReplaced(const fs::path& directory) {
  const fs::path settings = directory / "BALVORE.CFG";
  if (!IsThere(settings) && !IsThere(directory / "imail") &&
      !IsThere(directory / "concord")) {
    return;
  }
  if (fs::is_regular_file(settings)) {
    const std::string text = SettingsText();
    if (ReadFile(settings) == Bytes(text.begin(), text.end())) {
      return;
    }
  }
  throw std::runtime_error(
      directory.string() +
      " holds a BALVORE.CFG, imail or concord that is not an earlier "
      "sample's; nothing was written. Give a new or empty directory.");
}

}  // namespace

void MakeSampleInstallation(const fs::path& directory) {
  CheckOnlyAnEarlierSampleIsReplaced(directory);
  fs::remove(directory / "BALVORE.CFG");
  fs::remove_all(directory / "imail");
  fs::remove_all(directory / "concord");

  Put(directory / "BALVORE.CFG", SettingsText());
  Put(directory / "imail" / "IMAIL.CF", ImailCfFile(SampleImailCf()));
  Put(directory / "imail" / "IMAIL.AR", ImailArFile(ImailAreas()));
  Put(directory / "concord" / "CONFIG.DAT", ConfigDatFile(ConcordConfig()));
  Put(directory / "concord" / "msgs" / "MAREAS.DAT",
      ConcordAreasFile(OldConcordAreas(), kStandardAreaLayout.record_size));
}

}  // namespace balvore::sample
