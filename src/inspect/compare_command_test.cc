/*
 * Runs the compare command as a user would: the fixture writes two files into a scratch directory,
 * calls it through RunInspect and checks exit code, JSON and text. Areas are built as ConcordArea
 * values and turned into record bytes, so a test can also change single bytes that the writer
 * would not produce. Most tests go through CompareTest and its MAREAS file names; the CONFIG and
 * wrong-usage tests write their own files into the same directory. PairByKey is tested directly at
 * the end, since its handling of colliding hashes cannot be forced through the command.
 */
#include "inspect/compare_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "inspect/inspect_error.h"
#include "sample/concord_area_writer.h"
#include "sample/config_dat_writer.h"
#include "support/inspect_run.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

using sample::ConfigDat;
using sample::ConfigDatFile;
using test::Bytes;

// Sets only what tells two areas apart here; the rest keeps ConcordArea's defaults, so two areas
// of one name and age are equal in each field.
sample::ConcordArea Area(std::string name, uint16_t days_old = 0) {
  sample::ConcordArea area;
  area.name = std::move(name);
  area.days_old = days_old;
  return area;
}

// Joins the records without a header or separator. A size of 344 makes the standard layout and 340
// gamma2, which compare then has to find out from the file's length.
Bytes File(const std::vector<sample::ConcordArea>& areas, size_t size = 344) {
  Bytes file;
  for (const sample::ConcordArea& area : areas) {
    const Bytes record = sample::ConcordAreaBytes(area, size);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

class CompareTest : public ::testing::Test {
 protected:
  // The file names matter: without --type, compare tells the kind from MAREAS.BAK and MAREAS.DAT.
  // A second call in one test overwrites both files, so keep the result of the first, not the
  // files.
  InspectResult Compare(const Bytes& old_file, const Bytes& new_file,
                        std::vector<std::string> options = {}) {
    dir_.Write("MAREAS.BAK", old_file);
    dir_.Write("MAREAS.DAT", new_file);
    std::vector<std::string> arguments = {"compare",
                                          (dir_ / "MAREAS.BAK").string(),
                                          (dir_ / "MAREAS.DAT").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunInspect(arguments);
  }

  test::ScratchDir dir_;
};

TEST_F(CompareTest, PairsByNameAndShowsEachChangedField) {
  // A appears twice in both: the first pairs with the first, the second with
  // the second. B moves and changes, C goes, D comes.
  const Bytes old_file =
      File({Area("A", 1), Area("B", 10), Area("C"), Area("A", 2)});
  sample::ConcordArea changed_b = Area("B", 20);
  changed_b.status = 2;
  const Bytes new_file =
      File({changed_b, Area("A", 1), Area("D"), Area("A", 3)});

  const InspectResult result = Compare(old_file, new_file, {"--json"});
  // ASSERT, not EXPECT: after a failed run there may be no JSON to parse on standard output.
  ASSERT_EQ(result.exit_code, kExitFindings) << result.err;
  const Json document = result.JsonOut();
  // This holds only because Json keeps keys in the order they were written; sorted by name,
  // "added" would come first.
  EXPECT_EQ(document.begin().key(), "schema");
  EXPECT_EQ(document["added"],
            (Json::parse(R"([{"name": "D", "record": 3}])")));
  EXPECT_EQ(document["removed"],
            (Json::parse(R"([{"name": "C", "record": 3}])")));
  // Changes come in NEW's order, so B (new record 1) stands before A (new record 4). Status shows
  // a word and therefore carries its raw numbers as well; days_old is a plain number and has no
  // such pair.
  EXPECT_EQ(document["changed"], Json::parse(R"([
      {"name": "B", "old_record": 2, "new_record": 1,
       "fields": [{"field": "status", "old": "BOTH", "new": "PUBLIC",
                   "old_value": 0, "new_value": 2},
                  {"field": "days_old", "old": 10, "new": 20}]},
      {"name": "A", "old_record": 4, "new_record": 4,
       "fields": [{"field": "days_old", "old": 2, "new": 3}]}])"));
  // The first A, record 1 in OLD and record 2 in NEW: its place changed, but no field that counts.
  EXPECT_EQ(document["unchanged"], 1);
  EXPECT_EQ(document["old"]["records"], 4);
  // Four records of 344 bytes are 1376 bytes, which leaves 16 when divided by 340, so only the
  // standard layout fits.
  EXPECT_EQ(document["new"]["layout"], "standard");
}

TEST_F(CompareTest, TheSameAreasInAnotherOrderAreNoDifference) {
  const InspectResult result =
      Compare(File({Area("A"), Area("B")}), File({Area("B"), Area("A")}));
  EXPECT_EQ(result.exit_code, kExitClean) << result.err;
  EXPECT_NE(result.out.find("Unchanged: 2\n"), std::string::npos) << result.out;
  // "Unchanged" does not match here, as the search is for a capital C.
  EXPECT_EQ(result.out.find("Changed"), std::string::npos) << result.out;
}

TEST_F(CompareTest, TheTableNamesTheChangesFieldByField) {
  // OLD is 688 bytes and NEW 680. Each fits just one layout (688 leaves 8 by 340, 680 leaves 336
  // by 344), so the two sides are read with different layouts.
  const InspectResult result =
      Compare(File({Area("OLD.ONE"), Area("KEPT", 5)}),
              File({Area("KEPT", 6), Area("NEW.ONE")}, 340));
  ASSERT_EQ(result.exit_code, kExitFindings) << result.err;
  EXPECT_NE(result.out.find("NEW  " + (dir_ / "MAREAS.DAT").string() +
                            "  (gamma2, 2 records)\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("+  NEW.ONE  record 2\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("-  OLD.ONE  record 1\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("~ KEPT  record 2 -> 1\n"), std::string::npos)
      << result.out;
  // The old values are padded to the widest one, the 12 digits of the Tail: "5" plus 11 spaces,
  // then the two before the arrow. The names are padded to DaysOld in the same way.
  EXPECT_NE(result.out.find("  DaysOld  5             ->  6\n"),
            std::string::npos)
      << result.out;
  // The records of the two layouts differ in their zero tails too.
  EXPECT_NE(result.out.find("  Tail     000000000000  ->  0000\n"),
            std::string::npos)
      << result.out;
}

// Fields are compared on their bytes first, then on their values: bytes
// that no field shows are no change, and every kind of value that differs
// is named with its old and new value.
TEST_F(CompareTest, AChangeIsWhatAFieldShowsNotItsBytes) {
  sample::ConcordArea area = Area("HIDDEN");
  // A full Path of 79 characters: the length of 200 set below is cut to 79 on reading, so the text
  // stays the same.
  area.path = std::string(79, 'p');
  const Bytes old_file = File({area, Area("SHOWN")});
  Bytes new_file = old_file;
  // The Name's length byte is at 89 and its text starts at 90, so "HIDDEN" ends at 95 and this is
  // byte 96.
  new_file[89 + 1 + 6] = 'x';  // behind the Name's 6 characters
  new_file[9] = 200;           // a Path length beyond its 79 characters
  // The second record, SHOWN; the offsets below count from its start.
  uint8_t* shown = new_file.data() + 344;
  // The flags start at byte 4, lowest byte first, so 0x01 in byte 5 is 0x100, the 256 expected
  // below.
  shown[5] = 0x01;         // AttributeFlags bit 8, which has no name
  shown[185] = 9;          // a Status without a name
  shown[188 + 5] = 0x01;   // ReadSecurity: mark 1 an X mark
  shown[188 + 15] = 0x01;  //   and an O mark
  // Marks run from the lowest bit up, eight to a byte: bit 7 of the second O byte is position 15
  // from 0, which is mark 16.
  shown[188 + 16] = 0x80;  //   mark 16 an O mark
  shown[338] = 0xAB;       // the tail

  const InspectResult result = Compare(old_file, new_file, {"--json"});
  ASSERT_EQ(result.exit_code, kExitFindings) << result.err;
  const Json document = result.JsonOut();
  // HIDDEN counts as unchanged although two of its bytes differ.
  EXPECT_EQ(document["unchanged"], 1);
  const std::string none(80, '-');
  const Json read_old = {{"level", 0},
                         {"second_number", 0},
                         {"third_number_div100", 0},
                         {"x_marks", none},
                         {"o_marks", none}};
  Json read_new = read_old;
  read_new["x_marks"] = "X" + none.substr(1);
  // Position 0, then 14 dashes for positions 1 to 14, then position 15; substr(16) fills up to 80.
  read_new["o_marks"] = "O" + none.substr(1, 14) + "O" + none.substr(16);
  // The fields stand in record order, the tail last. A flag word without a name shows as its
  // hexadecimal value, in a list of one.
  const Json fields = {
      {{"field", "attribute_flags"},
       {"old", Json::array()},
       {"new", {"0x00000100"}},
       {"old_value", 0},
       {"new_value", 256}},
      {{"field", "status"},
       {"old", "BOTH"},
       {"new", "9"},
       {"old_value", 0},
       {"new_value", 9}},
      {{"field", "read_security"}, {"old", read_old}, {"new", read_new}},
      {{"field", "tail"}, {"old", "000000000000"}, {"new", "AB0000000000"}}};
  // The next two lines index the first change, so the test must stop here if there is none.
  ASSERT_EQ(document["changed"].size(), 1u) << document["changed"].dump();
  EXPECT_EQ(document["changed"][0]["name"], "SHOWN");
  EXPECT_EQ(document["changed"][0]["fields"], fields);

  const std::string text = Compare(old_file, new_file).out;
  // The widest old value is ReadSecurity's: "0 0 0" and ten groups of a space and eight marks, 5 +
  // 90 = 95 characters. BOTH needs 91 spaces to reach that and 2 more before the arrow, 93 in all.
  EXPECT_NE(
      text.find("  Status          BOTH" + std::string(93, ' ') + "->  9\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("  ReadSecurity    0 0 0 " + std::string(8, '-') +
                      " -------- --------"),
            std::string::npos)
      << text;
  // '*' is a mark set in both X and O, as mark 1 is here; mark 16 ends the second group of eight.
  EXPECT_NE(text.find("->  0 0 0 *------- -------O --------"),
            std::string::npos)
      << text;
}

// CONFIG files: their address lists, paired by address; a name that changed
// is a change, a moved address none.
// A changed password is a change, shown masked unless --show-secrets.
TEST_F(CompareTest, AChangedPasswordIsShownMasked) {
  sample::ConcordArea old_area = Area("GUARDED");
  old_area.password = "oldword";
  sample::ConcordArea new_area = Area("GUARDED");
  new_area.password = "newword";
  const InspectResult json =
      Compare(File({old_area}), File({new_area}), {"--json"});
  EXPECT_EQ(json.exit_code, kExitFindings);
  const Json document = json.JsonOut();
  const Json& fields = document["changed"][0]["fields"];
  // One field only: the areas are alike apart from the password.
  ASSERT_EQ(fields.size(), 1u) << fields.dump();
  EXPECT_EQ(fields[0]["field"], "password");
  // Old and new look the same once masked, so the change must be found on the real values, before
  // masking. Six stars for seven characters also keep the length from showing.
  EXPECT_EQ(fields[0]["old"], "******");
  EXPECT_EQ(fields[0]["new"], "******");
  const std::string text = Compare(File({old_area}), File({new_area})).out;
  // The text output is checked too, since it is written separately from the JSON; the field must
  // still be named, only its value is hidden.
  EXPECT_EQ(text.find("oldword"), std::string::npos) << text;
  EXPECT_NE(text.find("Password"), std::string::npos) << text;
  const std::string shown =
      Compare(File({old_area}), File({new_area}), {"--show-secrets"}).out;
  EXPECT_NE(shown.find("oldword"), std::string::npos) << shown;
  EXPECT_NE(shown.find("newword"), std::string::npos) << shown;
}

TEST_F(CompareTest, ConfigFilesCompareTheirAddressLists) {
  // Of OLD's addresses, 2:280/1.0 gets a new name and moves from 1 to 2, 1:2/3.0 goes, and
  // 21:1/100.0 only moves from 3 to 1. 2:280/5555.1 is new in third place.
  ConfigDat old_dat;
  old_dat.leading_count = 1;
  old_dat.akas = {{"Main", {2, 280, 1, 0}},
                  {"Old", {1, 2, 3, 0}},
                  {"Kept", {21, 1, 100, 0}}};
  ConfigDat new_dat = old_dat;
  new_dat.akas = {{"Kept", {21, 1, 100, 0}},
                  {"Renamed", {2, 280, 1, 0}},
                  {"New", {2, 280, 5555, 1}}};
  // A difference outside the address list; none of the results checked below mentions it.
  new_dat.tail = Bytes{'T'};
  dir_.Write("CONFIG.BAK", ConfigDatFile(old_dat));
  dir_.Write("CONFIG.DAT", ConfigDatFile(new_dat));
  const InspectResult result =
      RunInspect({"compare", (dir_ / "CONFIG.BAK").string(),
                  (dir_ / "CONFIG.DAT").string(), "--json"});
  ASSERT_EQ(result.exit_code, kExitFindings) << result.err;
  const Json document = result.JsonOut();
  EXPECT_EQ(document["old"]["addresses"], 3);
  EXPECT_EQ(document["added"],
            Json::parse(R"([{"address": "2:280/5555.1", "number": 3}])"));
  EXPECT_EQ(document["removed"],
            Json::parse(R"([{"address": "1:2/3.0", "number": 2}])"));
  EXPECT_EQ(document["changed"], Json::parse(R"([
      {"address": "2:280/1.0", "old_number": 1, "new_number": 2,
       "fields": [{"field": "aka_name", "old": "Main", "new": "Renamed"}]}])"));
  EXPECT_EQ(document["unchanged"], 1);

  // The same files under names that tell nothing, with --type.
  dir_.Write("old.bin", ConfigDatFile(old_dat));
  // FileKindOfPath gives no kind for old.bin, so --type has to settle it for both files.
  const InspectResult typed =
      RunInspect({"compare", "--type", "config", (dir_ / "old.bin").string(),
                  (dir_ / "CONFIG.DAT").string(), "--json"});
  ASSERT_EQ(typed.exit_code, kExitFindings) << typed.err;
  // Only the results are compared, as OLD is read under another name in this run.
  for (const char* key : {"added", "removed", "changed", "unchanged"}) {
    EXPECT_EQ(typed.JsonOut()[key], document[key]) << key;
  }
}

// The first pair mixes two kinds that compare takes; the second has IMAIL.AR, a kind that is known
// by its name but not taken. All files exist, so the usage error comes from the kinds alone.
TEST_F(CompareTest, FilesOfTwoKindsOrOfAnotherKindAreWrongUsage) {
  dir_.Write("CONFIG.DAT", ConfigDatFile({}));
  dir_.Write("MAREAS.DAT", File({Area("A")}));
  dir_.Write("IMAIL.AR", Bytes(2228));
  for (const auto& [old_file, new_file] :
       {std::pair{"CONFIG.DAT", "MAREAS.DAT"},
        std::pair{"IMAIL.AR", "MAREAS.DAT"}}) {
    const InspectResult result = RunInspect(
        {"compare", (dir_ / old_file).string(), (dir_ / new_file).string()});
    EXPECT_EQ(result.exit_code, kExitUsage) << old_file;
    EXPECT_NE(
        result.err.find("compare takes two MAREAS files or two CONFIG files"),
        std::string::npos)
        << result.err;
  }
}

// The pairing itself, with the usual hash and with one under which every
// key collides, so only the keys' bytes can keep them apart.
TEST(PairByKeyTest, PairsTheKthOfAKeyWithTheKth) {
  struct Case {
    std::vector<std::string> old_keys, new_keys;
    std::vector<uint32_t> old_of_new;
  };
  constexpr uint32_t kNone = kUnpaired;
  // In the second case OLD has three As and NEW four: the last A finds none left and stays
  // unpaired. In the third, OLD's second X (place 2) has no partner. The last case shows that an
  // empty key pairs like another, and that "A" and "a" are different keys.
  const Case cases[] = {
      {{"A", "B", "C", "A"}, {"B", "A", "D", "A"}, {1, 0, kNone, 3}},
      {{"A", "A", "A"}, {"A", "B", "A", "A", "A"}, {0, kNone, 1, 2, kNone}},
      {{"X", "Y", "X", "Y"}, {"Y", "Y", "X"}, {1, 3, 0}},
      {{}, {"A"}, {kNone}},
      {{"A", ""}, {"", "a"}, {1, kNone}},
  };
  const KeyHash hashes[] = {DefaultKeyHash,
                            [](std::string_view) -> size_t { return 7; }};
  for (const KeyHash hash : hashes) {
    for (const Case& c : cases) {
      const KeyPairs pairs = PairByKey(
          c.old_keys.size(),
          [&c](size_t i) -> std::string_view { return c.old_keys[i]; },
          c.new_keys.size(),
          [&c](size_t i) -> std::string_view { return c.new_keys[i]; }, hash);
      EXPECT_EQ(pairs.old_of_new, c.old_of_new) << c.new_keys.size();
      // The expected old_paired is worked out from old_of_new, so the two results must agree. For
      // {1, 3, 0} with four OLD keys it is true, true, false, true, and pairs is 3.
      std::vector<bool> paired(c.old_keys.size(), false);
      for (const uint32_t i : c.old_of_new) {
        if (i != kNone) paired[i] = true;
      }
      EXPECT_EQ(pairs.old_paired, paired);
      EXPECT_EQ(pairs.pairs, static_cast<size_t>(std::count(
                                 paired.begin(), paired.end(), true)));
    }
  }
}

// 345 bytes leave 1 when divided by 344 and 5 by 340. The message must name the file at fault, as
// two were given.
TEST_F(CompareTest, AFileOfNeitherLayoutIsRefused) {
  const InspectResult result = Compare(Bytes(345), File({Area("A")}));
  EXPECT_EQ(result.exit_code, kExitBadFile);
  EXPECT_NE(result.err.find("MAREAS.BAK"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace balvore::inspect
