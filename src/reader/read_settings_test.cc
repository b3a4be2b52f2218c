/*
 * Runs ReadSettings against a BALVORE.CFG in a memory file system and checks the settings,
 * templates and screen it leaves behind. The fixture's Read writes the file and reads it, and
 * small helpers turn the result into sets and lists that compare easily. Settings and templates
 * live as long as the test, so tests that read several texts also depend on the reader starting
 * from defaults each time. Global keywords come first, then group blocks and their ends.
 */
#include "reader/read_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_end.h"
#include "support/group_template_printer.h"
#include "support/memory_file_system.h"

namespace balvore {
namespace {

// The stage text and the later ", Done." as they stand joined on row 7; seeing both means the
// reading reached its end.
constexpr std::string_view kStageDone = " \xFE Reading Configuration, Done.";

class ReadSettingsTest : public ::testing::Test {
 protected:
  // The entries are allocated once per test; ReadSettings demands them and keeps them, so Read can
  // be called again and again.
  ReadSettingsTest() : files_(fs_, console_) {
    settings_.excluded_areas.entries =
        std::make_unique<ExcludedAreas::Entries>();
  }

  // Writes BALVORE.CFG with `text` and reads it.
  void Read(std::string_view text) {
    fs_.Write("BALVORE.CFG", text);
    ReadSettings(console_, files_, settings_, templates_);
  }

  // The groups whose template differs from the zero-filled one.
  std::set<int> ChangedGroups() const {
    std::set<int> groups;
    for (int g = 0; g < 256; ++g) {
      if (!(templates_[g] == GroupTemplate{})) groups.insert(g);
    }
    return groups;
  }

  std::set<int> ExcludedGroups() const {
    std::set<int> groups;
    for (int g = 0; g < 256; ++g) {
      if (settings_.excluded_groups[g]) groups.insert(g);
    }
    return groups;
  }

  // Only the first `count` entries are in use; those behind them may hold names from an earlier
  // reading.
  std::vector<std::string> ExcludedAreaNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < settings_.excluded_areas.count; ++i) {
      names.emplace_back((*settings_.excluded_areas.entries)[i].View());
    }
    return names;
  }

  test::MemoryFileSystem fs_;
  Console console_;
  CheckedFiles files_;
  ConverterSettings settings_;
  GroupTemplateTable templates_{};
};

TEST_F(ReadSettingsTest, EmptyFileGivesDefaultsAndShowsTheStage) {
  // Leftovers from before must not survive.
  settings_.no_net = true;
  settings_.layout = AreaLayout::kGamma2;
  settings_.keep_area_count = 9;
  settings_.excluded_groups[4] = true;
  settings_.excluded_areas.count = 3;
  settings_.imail_path.Assign("OLD\\");
  templates_[5].aka = 3;
  // Remembered to show below that the reset keeps the very same allocation and not just an equal
  // one.
  const ExcludedAreas::Entries* storage =
      settings_.excluded_areas.entries.get();

  Read("");

  // Even a path that no line sets gets its closing backslash, so the default is "\" and not an
  // empty text.
  EXPECT_EQ(settings_.imail_path.View(), "\\");
  EXPECT_EQ(settings_.marea_path.View(), "\\");
  EXPECT_EQ(settings_.config_path.View(), "\\");
  EXPECT_FALSE(settings_.use_description || settings_.no_hidden ||
               settings_.no_net || settings_.no_local || settings_.no_echo ||
               settings_.import_aka || settings_.no_backups);
  EXPECT_EQ(settings_.layout, AreaLayout::kStandard);
  EXPECT_EQ(settings_.keep_area_count, 0);
  EXPECT_EQ(ExcludedGroups(), std::set<int>{});
  EXPECT_EQ(settings_.excluded_areas.count, 0u);
  EXPECT_EQ(settings_.excluded_areas.entries.get(), storage);
  EXPECT_EQ(ChangedGroups(), std::set<int>{});
  EXPECT_EQ(console_.screen().TrimmedRowText(7), kStageDone);
}

TEST_F(ReadSettingsTest, MissingFileEndsTheRunWithError2) {
  try {
    ReadSettings(console_, files_, settings_, templates_);
    FAIL() << "the run should have ended";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 2);
  }
  // The stage text is shown before the file is opened, and ", Done." is missing because the run
  // ended in between.
  EXPECT_EQ(console_.screen().TrimmedRowText(7), " \xFE Reading Configuration");
  // rfind with position 0 tests for a beginning; whatever follows "at " is left open.
  EXPECT_EQ(console_.run_time_message().rfind("Runtime error 002 at ", 0), 0u)
      << console_.run_time_message();
}

TEST_F(ReadSettingsTest, PathsEndInABackslash) {
  const std::string p78(78, 'p'), p79(79, 'q'), p90(90, 'r');
  struct Case {
    std::string line, path;
  };
  // The limit is 79 characters: 78 leave room for the backslash, 79 leave none, and 90 are first
  // cut to 79. Only the keyword is raised to capitals, so "c:\Imail" keeps its letters, and the
  // blank before the comment does not become part of the path.
  const Case cases[] = {
      {"IMAILPATH C:\\IMAIL", "C:\\IMAIL\\"},
      {"IMAILPATH C:\\IMAIL\\", "C:\\IMAIL\\"},
      {"imailpath c:\\Imail ; comment", "c:\\Imail\\"},
      {"IMAILPATH", "\\"},
      {"IMAILPATH " + p78, p78 + "\\"},
      {"IMAILPATH " + p79, p79},  // no room for the backslash
      {"IMAILPATH " + p90, p90.substr(0, 79)},
      {"IMAILPATH A\r\nIMAILPATH B\\", "B\\"},  // the later line wins
  };
  for (const Case& c : cases) {
    Read(c.line);
    EXPECT_EQ(settings_.imail_path.View(), c.path) << c.line;
  }
  Read("MAREAPATH M:\\MSG\r\nCONFIGPATH D:\\\r\n");
  EXPECT_EQ(settings_.marea_path.View(), "M:\\MSG\\");
  EXPECT_EQ(settings_.config_path.View(), "D:\\");
  // This text has no IMAILPATH, so the path of the last case above must be gone.
  EXPECT_EQ(settings_.imail_path.View(), "\\");
}

// The same settings read alike with every kind of line end.
TEST_F(ReadSettingsTest, LineEnds) {
  // A line-end character left on a line would show up in the path or the area name.
  for (std::string_view end : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (std::string_view line :
         {"IMAILPATH C:\\IM", "NONET", "KEEPAREA 5", "EXCLUDEAREA LAST"}) {
      text += std::string(line) + std::string(end);
    }
    Read(text);
    SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CR LF");
    EXPECT_EQ(settings_.imail_path.View(), "C:\\IM\\");
    EXPECT_TRUE(settings_.no_net);
    EXPECT_EQ(settings_.keep_area_count, 5);
    EXPECT_EQ(ExcludedAreaNames(), std::vector<std::string>{"LAST"});
  }
}

TEST_F(ReadSettingsTest, Character26EndsTheFile) {
  // The hex escape ends at 1A because N is no hex digit; a letter from A to F there would be read
  // as part of it. NOECHO stands on the same line as the character and is already lost.
  Read("NONET\r\n\x1ANOECHO\r\nNOLOCAL\r\n");
  EXPECT_TRUE(settings_.no_net);
  EXPECT_FALSE(settings_.no_echo);
  EXPECT_FALSE(settings_.no_local);
}

TEST_F(ReadSettingsTest, LongLineKeepsItsFirst255Characters) {
  std::string line = "EXCLUDEAREA AREA1";
  // Blanks fill the line up to 260 characters, so NONET begins beyond the 255 that are kept while
  // the area name stays within them.
  line.resize(260, ' ');
  line += "NONET";  // beyond character 255
  Read(line + "\r\nNOECHO\r\n");
  EXPECT_FALSE(settings_.no_net);
  EXPECT_TRUE(settings_.no_echo) << "the next read starts at the next line";
  EXPECT_EQ(ExcludedAreaNames(), std::vector<std::string>{"AREA1"});
}

TEST_F(ReadSettingsTest, KeepArea) {
  struct Case {
    std::string_view text;
    uint16_t count;
  };
  // The count is kept in 16 bits, so 70000 gives 70000 - 65536 = 4464 and -1 gives 65535. A tab
  // does not part the keyword from its value, which then counts as missing and gives 0. With two
  // lines the later one wins.
  const Case cases[] = {
      {"KEEPAREA 70000", 4464}, {"KEEPAREA -1", 65535},
      {"KEEPAREA", 0},          {"KEEPAREA 5 ; keep five", 5},
      {"KEEPAREA\t5", 0},       {"KEEPAREA 3\nkeeparea 4", 4},
  };
  for (const Case& c : cases) {
    Read(c.text);
    EXPECT_EQ(settings_.keep_area_count, c.count) << c.text;
  }
}

TEST_F(ReadSettingsTest, SwitchesAndKeywordsFoundAnywhere) {
  // USEDESCRIPTION, NOHIDDEN, NONET, NOLOCAL, NOECHO, IMPORTAKA, NOBACKUPS,
  // CREATEGAMMA2.
  using Switches = std::array<bool, 8>;
  struct Case {
    std::string_view text;
    Switches on;
  };
  // Only the first word is raised to capitals, so of "nonet nolocal noecho" just NONET acts. A
  // switch takes no value, hence "NOBACKUPS NO" turns it on. A keyword inside a path or an area
  // name acts too, but one in a comment does not.
  const Case cases[] = {
      {"USEDESCRIPTION", {1, 0, 0, 0, 0, 0, 0, 0}},
      {"NOHIDDEN", {0, 1, 0, 0, 0, 0, 0, 0}},
      {"IMPORTAKA", {0, 0, 0, 0, 0, 1, 0, 0}},
      {"NOBACKUPS NO", {0, 0, 0, 0, 0, 0, 1, 0}},
      {"KEEPAREA 1\nCREATEGAMMA2\nKEEPAREA 2", {0, 0, 0, 0, 0, 0, 0, 1}},
      {"NONET NOLOCAL NOECHO", {0, 0, 1, 1, 1, 0, 0, 0}},
      {"nonet nolocal noecho", {0, 0, 1, 0, 0, 0, 0, 0}},
      {"MAREAPATH C:\\NONET\\", {0, 0, 1, 0, 0, 0, 0, 0}},
      {"EXCLUDEAREA NOECHO.AREA", {0, 0, 0, 0, 1, 0, 0, 0}},
      {"NONET ; NOECHO", {0, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Read(c.text);
    // Must follow the order named above the alias, since the columns of the table are matched by
    // position alone.
    const Switches got{
        settings_.use_description, settings_.no_hidden,
        settings_.no_net,          settings_.no_local,
        settings_.no_echo,         settings_.import_aka,
        settings_.no_backups,      settings_.layout == AreaLayout::kGamma2};
    EXPECT_EQ(got, c.on) << c.text;
  }
  Read("MAREAPATH C:\\NONET\\");
  // NONET acted from within the path, yet the path itself is stored unchanged.
  EXPECT_EQ(settings_.marea_path.View(), "C:\\NONET\\");
}

TEST_F(ReadSettingsTest, ExcludeGroupsAccumulate) {
  // Each line gives one group, so the 4 behind 3 is passed over. 256, -1 and 70000 lie outside 0
  // to 255 and are dropped, not wrapped, and $10 is hexadecimal for 16.
  Read(
      "EXCLUDEGROUP 3 4\nexcludegroup 255\nEXCLUDEGROUP 256\n"
      "EXCLUDEGROUP -1\nEXCLUDEGROUP 70000\nEXCLUDEGROUP $10\n");
  EXPECT_EQ(ExcludedGroups(), (std::set<int>{3, 16, 255}));
  // A missing number counts as 0, so the bare keyword excludes group 0. The groups of the reading
  // before are gone.
  Read("EXCLUDEGROUP\nEXCLUDEGROUP 7");
  EXPECT_EQ(ExcludedGroups(), (std::set<int>{0, 7}));
}

TEST_F(ReadSettingsTest, ExcludeAreasAccumulate) {
  const std::string sixty(60, 'n');
  // Names are cut at 51 characters and end at the first blank, so "A B" gives "A". A bare keyword
  // still takes up an entry, with an empty name.
  Read("excludearea Sysop.Chat\nEXCLUDEAREA " + sixty +
       "\nEXCLUDEAREA\nEXCLUDEAREA A B\n");
  EXPECT_EQ(
      ExcludedAreaNames(),
      (std::vector<std::string>{"Sysop.Chat", sixty.substr(0, 51), "", "A"}));
}

TEST_F(ReadSettingsTest, ExcludeAreaNamesBeyond255AreIgnored) {
  std::string text;
  // A0 to A254 fill the 255 places; the 45 names after them are dropped without ending the run.
  for (int i = 0; i < 300; ++i)
    text += "EXCLUDEAREA A" + std::to_string(i) + "\n";
  Read(text);
  const std::vector<std::string> names = ExcludedAreaNames();
  ASSERT_EQ(names.size(), 255u);
  EXPECT_EQ(names.front(), "A0");
  EXPECT_EQ(names.back(), "A254");
}

TEST_F(ReadSettingsTest, BlockKeywordsOutsideABlockDoNothing) {
  Read("READSEC 10 0 0\nACTIVE YES\nGROUP 5\nORIGIN \"x\"\n:END\n");
  EXPECT_EQ(ChangedGroups(), std::set<int>{});
}

TEST_F(ReadSettingsTest, GroupListSelectsTheEntries) {
  // Entry 0 is the default for all groups, so a block that selects it changes every template.
  std::set<int> every_group;
  for (int g = 0; g < 256; ++g) every_group.insert(g);
  struct Case {
    std::string_view begin;
    std::set<int> groups;
  };
  // Group numbers wrap to 8 bits, unlike those of EXCLUDEGROUP: -1 selects 255 and 256 selects 0.
  // A missing number and "1,2", which is one word and no number, count as 0 as well, and so reach
  // every group.
  const Case cases[] = {
      {":BEGINGROUP 3 7 12", {3, 7, 12}},
      {":BEGINGROUP 1 2   ; groups one and two", {1, 2}},
      {":begingroup -1", {255}},
      {":BEGINGROUP", every_group},
      {":BEGINGROUP 256", every_group},
      {":BEGINGROUP 1,2", every_group},
  };
  for (const Case& c : cases) {
    Read(std::string(c.begin) + "\r\nAKA 9\r\n:END\r\n");
    EXPECT_EQ(ChangedGroups(), c.groups) << c.begin;
    for (int g : c.groups) EXPECT_EQ(templates_[g].aka, 9) << c.begin;
  }
}

TEST_F(ReadSettingsTest, GroupZeroIsTheDefaultOfLaterBlocks) {
  Read(
      ":BEGINGROUP 0\nACTIVE YES\n:END\n"
      ":BEGINGROUP 5\nDELETE YES\n:END\n");
  EXPECT_EQ(templates_[5].options[OptionIndex("ACTIVE")], 1);
  EXPECT_EQ(templates_[5].options[OptionIndex("DELETE")], 1);
  // Group 7 has no block of its own and still gets ACTIVE from group 0, while the DELETE set for
  // group 5 reaches neither 7 nor 0.
  EXPECT_EQ(templates_[7].options[OptionIndex("ACTIVE")], 1);
  EXPECT_EQ(templates_[7].options[OptionIndex("DELETE")], 0);
  EXPECT_EQ(templates_[0].options[OptionIndex("DELETE")], 0);
}

TEST_F(ReadSettingsTest, GroupZeroBlockOverwritesEarlierBlocks) {
  // The order is what matters: closing the block for group 0 copies its template over all others,
  // so a default block placed last wipes out the DELETE set for group 5.
  Read(
      ":BEGINGROUP 5\nDELETE YES\n:END\n"
      ":BEGINGROUP 0\nACTIVE YES\n:END\n");
  EXPECT_EQ(templates_[5].options[OptionIndex("ACTIVE")], 1);
  EXPECT_EQ(templates_[5].options[OptionIndex("DELETE")], 0);
  for (int g = 1; g < 256; ++g) EXPECT_EQ(templates_[g], templates_[0]) << g;
}

TEST_F(ReadSettingsTest, LaterBlockForTheSameGroupStartsAgainFromEntry0) {
  Read(
      ":BEGINGROUP 5\nDELETE YES\n:END\n"
      ":BEGINGROUP 5\nTAGLINE YES\n:END\n");
  // The second block does not add to the first. It begins with a copy of entry 0, still all zeros
  // here, so DELETE is lost.
  EXPECT_EQ(templates_[5].options[OptionIndex("DELETE")], 0);
  EXPECT_EQ(templates_[5].options[OptionIndex("TAGLINE")], 1);
}

TEST_F(ReadSettingsTest, BlockLines) {
  Read(
      ":BEGINGROUP 4\n"
      "READSEC -1 0 0\n"
      "WRITESEC -1 0 0\n"
      "readsec 10 0 0\n"  // clears the READSEC from-IMAIL flag again
      "status public delete yes\n"
      "users realname\n"
      "REPLY net\n"
      "GROUP ABCD\n"
      "ORIGIN \"My BBS; the best\"\n"  // the comment cuts the quote
      "MAXMSGS -1\n"
      "DAYSRCVD 300\n"
      "ACTIVE\n"
      "PASSWORD \"secret\"\n"
      "NONET\n"  // global keywords are not read in a block
      ":END\n");
  // Stored values follow their fields: GROUP keeps three characters, DAYSRCVD wraps to 300 - 256 =
  // 44, and the signed MAXMSGS keeps -1. ACTIVE without YES stays 0. For READSEC and WRITESEC, -1
  // stores 0xFFFF and sets the from-IMAIL flag, which a later plain level takes back.
  const GroupTemplate& t = templates_[4];
  EXPECT_EQ(t.read_sec.Level(), 10);
  EXPECT_EQ(t.read_sec_from_imail, 0);
  EXPECT_EQ(t.write_sec.Level(), 0xFFFF);
  EXPECT_EQ(t.write_sec_from_imail, 1);
  EXPECT_EQ(t.status, kStatusPublic);
  EXPECT_EQ(t.options[OptionIndex("DELETE")], 1);
  EXPECT_EQ(t.users, kUsersRealName);
  EXPECT_EQ(t.reply, kReplyNet);
  EXPECT_EQ(t.group.View(), "ABC");
  EXPECT_EQ(t.origin.View(), "My BBS");
  EXPECT_EQ(t.max_msgs, -1);
  EXPECT_EQ(t.days_rcvd, 44);
  EXPECT_EQ(t.options[OptionIndex("ACTIVE")], 0);
  EXPECT_EQ(t.password.View(), "secret");
  EXPECT_FALSE(settings_.no_net);
}

TEST_F(ReadSettingsTest, ClosingLine) {
  // ":ENDGROUP" contains GROUP; ":end" is upper-cased as a first word; the
  // closing line's own keywords act; the line after it is global again.
  Read(
      ":BEGINGROUP 1\nGROUP ABC\n:ENDGROUP\n"
      ":BEGINGROUP 2\nGROUP ABC\n:end\n"
      ":BEGINGROUP 3\nAKA 7 :END\nNONET\n");
  // The GROUP found in ":ENDGROUP" has no value behind it, and that empty text replaces ABC. The
  // plain ":end" holds no such keyword, so group 2 keeps its text.
  EXPECT_EQ(templates_[1].group.View(), "");
  EXPECT_EQ(templates_[2].group.View(), "ABC");
  EXPECT_EQ(templates_[3].aka, 7);
  EXPECT_TRUE(settings_.no_net);
}

TEST_F(ReadSettingsTest, BeginGroupInsideABlockOpensNoNewBlock) {
  Read(":BEGINGROUP 1\n:BEGINGROUP 2\nAKA 3\n:END\n");
  EXPECT_EQ(ChangedGroups(), std::set<int>{1});
  // Within a block the GROUP inside ":BEGINGROUP 2" is what acts, so "2" becomes group 1's text
  // and AKA 3 still goes to group 1.
  EXPECT_EQ(templates_[1].group.View(), "2");
  EXPECT_EQ(templates_[1].aka, 3);
}

TEST_F(ReadSettingsTest, FileEndingInsideABlockClosesIt) {
  // The block ends with the file in three ways: in the middle of a line, after a complete line,
  // and at character 26, which hides the :END behind it. Each time the template must be stored and
  // the stage finished as usual.
  for (std::string_view text :
       {":BEGINGROUP 6\nACTIVE YES", ":BEGINGROUP 6\r\nACTIVE YES\r\n",
        "NONET\n:BEGINGROUP 6\nACTIVE YES\n\x1A:END\n"}) {
    Read(text);
    EXPECT_EQ(ChangedGroups(), std::set<int>{6}) << text;
    EXPECT_EQ(templates_[6].options[OptionIndex("ACTIVE")], 1) << text;
    EXPECT_EQ(console_.screen().TrimmedRowText(7), kStageDone);
  }
}

}  // namespace
}  // namespace balvore
