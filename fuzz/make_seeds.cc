// Writes the seed corpora of the fuzz targets into the directory named by
// the first argument: settings/, area_record/, aka_records/, inspect_list/,
// inspect_compare/ and inspect_preview/, one file per seed. The seeds are built
// with the sample's writers, so they are the kind of files the tests use: a
// starting point from which the fuzzer finds its way into every branch quickly.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_field.h"
#include "concord/concord_area.h"
#include "fuzz/area_input.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "sample/mareas_writer.h"
#include "support/scratch_dir.h"

namespace balvore::fuzz {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The directory is created on demand, and create_directories accepts one that is already there, so
// the seed functions need no set-up and can call this in any order.
void WriteSeed(const fs::path& dir, std::string_view name, const Bytes& bytes) {
  fs::create_directories(dir);
  test::WriteFileBytes(dir / name, bytes);
}

// A literal arrives as a string_view that ends before its terminating zero, so no zero byte is
// added to the seed. Control characters such as CR or 0x1A pass through unchanged.
Bytes TextBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// These seeds are settings text with nothing in front, unlike the list and compare seeds, which
// carry option bytes. The first one is well formed with CR LF throughout; the later ones each
// depart from that in their own way.
void WriteSettingsSeeds(const fs::path& dir) {
  WriteSeed(
      dir, "typical.cfg",
      TextBytes(
          "; paths and switches\r\n"
          "IMAILPATH C:\\IMAIL\r\nMAREAPATH C:\\CONCORD\\MSG\r\n"
          "CONFIGPATH C:\\CONCORD\r\nIMPORTAKA\r\nKEEPAREA 2\r\n"
          ":BEGINGROUP 0\r\nACTIVE YES\r\nGROUP -1\r\nORIGIN \"-1\"\r\n"
          "READSEC -1 0 0\r\nDAYSOLD -1\r\nMAXMSGS -1\r\nAKA -1\r\n:END\r\n"
          ":BEGINGROUP 3 7 12\r\n"
          "READSEC 100 5 250 XXXXXXXX XXXXXXXX -------- OOOOOOOO\r\n"
          "WRITESEC 20 0 0\r\nSYSOPSEC -1 0 0\r\nPASSWORD \"secret\"\r\n"
          "status public delete yes\r\nUSERS ALIAS\r\nREPLY NET\r\n"
          "DAYSRCVD 300\r\nCHARTABLE 2\r\nOPENFROM 60\r\nOPENTO 1380\r\n"
          "TAGLINE YES\r\nATTACHES YES\r\nSELECT YES\r\nCTRLCHAR YES\r\n"
          "DEFAULT YES\r\nFORCE YES\r\nFOLLOW YES\r\nRECEIPT YES\r\n"
          "ORIGIN \"A BBS somewhere\"\r\n:ENDGROUP\r\n"));
  // Line ends are mixed on purpose: LF for the paths and the first switches, then a bare CR.
  // Keywords appear in lower case, several switches share a line, and numbers go past the edges of
  // their types: 256 is one more than a byte holds, 70000 more than 16 bits hold.
  WriteSeed(
      dir, "filters.cfg",
      TextBytes("imailpath im\nmareapath ma\nconfigpath cf\n"
                "NONET NOLOCAL NOECHO\rNOHIDDEN\rUSEDESCRIPTION\rNOBACKUPS NO\r"
                "CREATEGAMMA2\rKEEPAREA $1F\rKEEPAREA 70000 ; comment\r"
                "EXCLUDEGROUP 0\rEXCLUDEGROUP 255\rEXCLUDEGROUP -3\r"
                "excludearea Sysop.Chat\rEXCLUDEAREA\r"
                ":BEGINGROUP -1 256 1,2\r:END\r"));
  // The first path has 300 characters, more than a single length byte can count (255), and
  // CONFIGPATH is followed by a tab instead of a space. The byte 0x1A, the end-of-file mark of DOS
  // text files, stands before NOECHO, so the seed has a setting behind that mark.
  WriteSeed(dir, "edges.cfg",
            TextBytes("IMAILPATH " + std::string(300, 'I') + "\r\n" +
                      "MAREAPATH " + std::string(79, 'M') + "\r\n" +
                      "CONFIGPATH\tCF\r\n:BEGINGROUP 5\r\nPASSWORD ab\r\n" +
                      "STATUS bother\r\n\x1A" + "NOECHO\r\n"));
  // The text ends inside the group, with neither :END nor :ENDGROUP.
  WriteSeed(dir, "unclosed.cfg", TextBytes(":BEGINGROUP 9\r\nACTIVE YES\r\n"));
  WriteSeed(dir, "empty.cfg", Bytes{});
}

// Only the area's record bytes are filled in; settings, group template and shared base path keep
// the defaults of AreaInput until the caller changes them. The copy does not resize its target, so
// the record must fit into input.area.bytes.
AreaInput Area(const sample::ImailArea& area) {
  AreaInput input;
  const Bytes bytes = sample::ImailAreaBytes(area);
  std::copy(bytes.begin(), bytes.end(), input.area.bytes.begin());
  return input;
}

// Each seed starts from a record made by Area(), is then adjusted field by field, and is encoded
// last: a change made after EncodeAreaInput would not reach the seed.
void WriteAreaSeeds(const fs::path& dir) {
  AreaInput echo = Area({.name = "FIDO.ECHO",
                         .description = "An echo",
                         .path = "C:\\MSG\\ECHO",
                         .group = 7,
                         .attributes = 0x81});
  echo.group_template.options[OptionIndex("ACTIVE")] = 1;
  echo.group_template.group.Assign("-1");
  WriteSeed(dir, "echo", EncodeAreaInput(echo));

  AreaInput local = Area({.name = "LOCAL",
                          .description = "Local talk",
                          .origin = std::string(64, 'O'),
                          .path = "C:\\MSG\\L",
                          .aka = 3,
                          .attributes = 0x94,
                          .day_limit = 30,
                          .message_limit = 500,
                          .read_level = 10,
                          .write_level = 20});
  local.settings.use_description = true;
  // This is a reference, so the assignments below change the input that is encoded at the end, not
  // a copy.
  GroupTemplate& t = local.group_template;
  t.origin.Assign("-1");
  t.days_old = -1;
  t.max_msgs = -1;
  t.aka = -1;
  // 0xFFFF is -1 in 16 bits, the level that the settings seeds write as READSEC -1. It is set
  // together with the flag beside it, and the same pair follows for the write level.
  t.read_sec.SetLevel(0xFFFF);
  t.read_sec_from_imail = 1;
  t.write_sec.SetLevel(0xFFFF);
  t.write_sec_from_imail = 1;
  WriteSeed(dir, "local", EncodeAreaInput(local));

  AreaInput net = Area({.name = std::string(51, 'N'),
                        .attributes = 0xB3,
                        .board = 42,
                        .options = 0x08});
  const std::string_view base = "C:\\IMAIL\\SHARED";
  // Only the 15 characters are copied, without a terminator or a length. The bytes behind them
  // stay as AreaInput set them up, and the array must already have room.
  std::copy(base.begin(), base.end(), net.shared_base_path.begin());
  net.group_template.password.Assign("secret");
  // This is more than 16 bits can hold (65535), so the value exercises whatever narrows it to a
  // record field.
  net.group_template.max_msgs = 70000;
  net.settings.no_hidden = true;
  WriteSeed(dir, "net", EncodeAreaInput(net));

  // The area is excluded twice over: its group 9 is marked, and its name is entered in the list of
  // excluded areas.
  AreaInput skipped =
      Area({.name = "Sysop.Chat", .group = 9, .attributes = 0x02});
  skipped.settings.excluded_groups[9] = true;
  (*skipped.settings.excluded_areas.entries)[0].Assign("Sysop.Chat");
  // The entry was written straight into the array, so the count has to be raised by hand to match
  // it.
  skipped.settings.excluded_areas.count = 1;
  WriteSeed(dir, "skipped", EncodeAreaInput(skipped));
}

// The numbers of the first seed have gaps (1, 2, 5, 6), and one address begins with 0. The second
// name is 21 characters long and lists 1 twice and then 51, one more than the highest number in
// the full seed.
void WriteAkaSeeds(const fs::path& dir) {
  sample::ImailCf some;
  some.addresses = {{1, {2, 280, 5555, 0}},
                    {2, {2, 280, 5555, 1}},
                    {5, {0, 280, 5555, 7}},
                    {6, {21, 1, 2, 3}}};
  some.names = {{3, "Home", {1, 6}}, {7, std::string(21, 'L'), {1, 1, 51}}};
  WriteSeed(dir, "some", sample::ImailCfFile(some));

  sample::ImailCf full;
  // Each name lists the number counted from the other end: name 1 lists 50 and name 50 lists 1.
  // Names and addresses therefore run in opposite orders.
  for (int n = 1; n <= 50; ++n) {
    full.addresses.push_back({n, {static_cast<uint16_t>(n), 1, 2, 3}});
    full.names.push_back(
        {n, "Net " + std::to_string(n), {static_cast<uint8_t>(51 - n)}});
  }
  WriteSeed(dir, "full", sample::ImailCfFile(full));
  WriteSeed(dir, "none", sample::ImailCfFile(sample::ImailCf{}));
}

// A MAREAS file of stand-in records named `names`, in `layout`.
Bytes NamedMareas(const std::vector<std::string>& names, AreaLayout layout) {
  // The records lie back to back from the first byte, so record i starts at i * size. With an
  // empty list of names the loop does nothing and the file is what MareasFile gives for no
  // records.
  Bytes file = sample::MareasFile(names.size(), layout, 7);
  constexpr const RecordField& kName = ConcordAreaRecord::kName;
  const size_t size = LayoutOf(layout).record_size;
  for (size_t i = 0; i < names.size(); ++i) {
    uint8_t* name = file.data() + i * size + kName.offset;
    std::fill_n(name, kName.size, 0);
    name[0] = static_cast<uint8_t>(names[i].size());
    std::copy(names[i].begin(), names[i].end(), name + 1);
  }
  return file;
}

Bytes Prefixed(std::initializer_list<uint8_t> prefix, const Bytes& bytes) {
  Bytes seed(prefix);
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  return seed;
}

sample::ConfigDat SomeConfigDat() {
  sample::ConfigDat dat;
  dat.leading_count = 2;
  dat.akas = {{"Old", {1, 2, 3, 0}}, {"Older", {2, 280, 5555, 1}}};
  dat.tail = TextBytes("TAIL");
  return dat;
}

// The list target's options byte: kind, format (0 table, 1 JSON, 2 CSV),
// layout (0 none, 1 standard, 2 gamma2).
uint8_t ListOptions(int kind, int format, int layout) {
  // Kind takes bits 0 and 1, format bits 2 and 3, layout bits 4 and up. ListOptions(2, 1, 2) is 2
  // + 4 + 32 = 38. A kind or format above 3 would spill into its neighbour.
  return static_cast<uint8_t>(kind | (format << 2) | (layout << 4));
}

void WriteListSeeds(const fs::path& dir) {
  sample::ImailCf cf;
  cf.addresses = {{1, {2, 280, 5555, 0}}, {3, {21, 1, 2, 3}}};
  cf.names = {{1, "Home", {1, 3}}};
  WriteSeed(dir, "imail-cf",
            Prefixed({ListOptions(0, 0, 0)}, sample::ImailCfFile(cf)));
  const Bytes ar =
      sample::ImailArFile({{.name = "FIDO.ECHO",
                            .description = "An echo",
                            .group = 3,
                            .attributes = 0x81},
                           {.name = "NETMAIL", .attributes = 0xA0}});
  WriteSeed(dir, "imail-ar", Prefixed({ListOptions(1, 1, 0)}, ar));
  // The first name begins with '=', which a spreadsheet would take for a formula when it opens the
  // CSV output.
  WriteSeed(
      dir, "mareas",
      Prefixed({ListOptions(2, 2, 0)},
               NamedMareas({"=FORMULA", "PLAIN"}, AreaLayout::kStandard)));
  WriteSeed(dir, "mareas-gamma2",
            Prefixed({ListOptions(2, 1, 2)},
                     NamedMareas({"ONE"}, AreaLayout::kGamma2)));
  WriteSeed(
      dir, "config",
      Prefixed({ListOptions(3, 1, 0)}, sample::ConfigDatFile(SomeConfigDat())));
}

void WriteCompareSeeds(const fs::path& dir) {
  // The old file is preceded by its length in two bytes, low byte first; the new file has none and
  // is simply the rest of the seed. The old file must therefore stay below 65536 bytes.
  const auto pair = [](uint8_t options, const Bytes& old_file,
                       const Bytes& new_file) {
    Bytes seed = {options, static_cast<uint8_t>(old_file.size()),
                  static_cast<uint8_t>(old_file.size() >> 8)};
    seed.insert(seed.end(), old_file.begin(), old_file.end());
    seed.insert(seed.end(), new_file.begin(), new_file.end());
    return seed;
  };
  const AreaLayout standard = AreaLayout::kStandard;
  // The names cover an area in both files, one only in the old, one only in the new, and one that
  // occurs twice before and once after.
  WriteSeed(dir, "migration",
            pair(4, NamedMareas({"KEPT", "OLD", "TWICE", "TWICE"}, standard),
                 NamedMareas({"KEPT", "NEW", "TWICE"}, standard)));
  // Both files have the same names in reverse order.
  WriteSeed(dir, "gamma2-text",
            pair(2, NamedMareas({"A", "B"}, AreaLayout::kGamma2),
                 NamedMareas({"B", "A"}, AreaLayout::kGamma2)));
  Bytes changed = NamedMareas({"A"}, standard);
  // XOR with 0xFF flips every bit, so the byte changes whatever it held. The index needs the
  // single record to be longer than 200 bytes.
  changed[200] ^= 0xFF;
  WriteSeed(dir, "changed", pair(5, NamedMareas({"A"}, standard), changed));
}

// One chunk of the preview target's input.
void Chunk(Bytes& seed, uint8_t id, const Bytes& bytes) {
  // The length is stored low byte first: 300 bytes (0x012C) give 0x2C, 0x01. Above 65535 the upper
  // bits would be lost and the reader would cut the chunk short.
  seed.push_back(id);
  seed.push_back(static_cast<uint8_t>(bytes.size()));
  seed.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  seed.insert(seed.end(), bytes.begin(), bytes.end());
}

void WritePreviewSeeds(const fs::path& dir) {
  sample::ImailCf cf;
  cf.addresses = {{1, {2, 280, 5555, 0}}, {2, {2, 280, 5555, 1}}};
  cf.names = {{1, "Home", {1, 2}}};
  const Bytes ar = sample::ImailArFile(
      {{.name = "LOCAL.CHAT", .attributes = 0x91},
       {.name = "FIDO.ECHO", .group = 2, .attributes = 0x81},
       {.name = "NET.MAIL", .group = 9, .attributes = 0xA1},
       {.name = "OLD.BASE", .attributes = 0x84}});
  // The layout applies to both MAREAS chunks, 4 and 5. It is not derived from the settings text,
  // so a caller that writes CREATEGAMMA2 passes kGamma2 as well.
  const auto installation = [&](std::string_view lines, AreaLayout layout) {
    Bytes seed;
    Chunk(seed, 0, TextBytes(lines));
    Chunk(seed, 1, sample::ImailCfFile(cf));
    Chunk(seed, 2, ar);
    Chunk(seed, 3, sample::ConfigDatFile(SomeConfigDat()));
    Chunk(seed, 4, NamedMareas({"KEPT", "OLD"}, layout));
    Chunk(seed, 5, NamedMareas({"OLDER"}, layout));
    Chunk(seed, 6, sample::ConfigDatFile({}));
    return seed;
  };
  const AreaLayout standard = AreaLayout::kStandard;
  // EXCLUDEGROUP 9 matches the group of NET.MAIL above, so the exclusion has an area to act on.
  WriteSeed(
      dir, "import",
      installation(
          "IMPORTAKA\r\nKEEPAREA 1\r\nEXCLUDEGROUP 9\r\n:BEGINGROUP 0\r\nACTIVE YES\r\n"
          "READSEC 10 0 0\r\n:ENDGROUP\r\n",
          standard));
  WriteSeed(
      dir, "no-backups",
      installation(
          "NOBACKUPS\r\nIMPORTAKA\r\nNOECHO\r\nEXCLUDEAREA LOCAL.CHAT\r\n",
          standard));
  WriteSeed(
      dir, "gamma2",
      installation("CREATEGAMMA2\r\nKEEPAREA 2\r\n", AreaLayout::kGamma2));
  Bytes in_the_way = installation("IMPORTAKA\r\n", standard);
  Chunk(in_the_way, 9, {0x20, 0});   // MAREAS.BAK read-only
  Chunk(in_the_way, 10, {0x80, 0});  // a directory at MAREAS.TMP
  WriteSeed(dir, "in-the-way", in_the_way);
  // MAREAPATH empty: the root directory, where the host's "\MAREAS.DAT" is
  // no name below the current one.
  WriteSeed(dir, "root-path", installation("MAREAPATH\r\n", standard));
  // Chunks 3 to 6 are left out, so besides CONFIG.DAT the older MAREAS files are absent too.
  Bytes missing;
  Chunk(missing, 0, TextBytes("KEEPAREA 3\r\n"));
  Chunk(missing, 1, sample::ImailCfFile(cf));
  Chunk(missing, 2, ar);
  WriteSeed(dir, "no-config-dat", missing);
}

}  // namespace
}  // namespace balvore::fuzz

int main(int argc, char** argv) {
  // The directory is the only argument. A failure to create a directory throws, and nothing here
  // catches it, so the program then ends without reaching the return of 0.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  balvore::fuzz::WriteSettingsSeeds(root / "settings");
  balvore::fuzz::WriteAreaSeeds(root / "area_record");
  balvore::fuzz::WriteAkaSeeds(root / "aka_records");
  balvore::fuzz::WriteListSeeds(root / "inspect_list");
  balvore::fuzz::WriteCompareSeeds(root / "inspect_compare");
  balvore::fuzz::WritePreviewSeeds(root / "inspect_preview");
  return 0;
}
