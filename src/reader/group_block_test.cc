/*
 * Table-driven tests of the group list and of single block lines, calling ParseGroupList and
 * ApplyBlockLine directly on text without a file. Group lists are compared as sets of numbers.
 * Block lines are applied to a template from Start(), and the whole result is compared with a
 * second Start() template that the case has edited, so a change to a field the case doesn't name
 * fails as well.
 */
#include "reader/group_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "support/group_template_printer.h"
#include "support/settings_lines.h"

namespace balvore {
namespace {

using test::Cleaned;

// Turns the marks into a set, which a failed comparison can print as numbers. The range 0 to 255
// is all that the low 8 bits of a word can select.
std::set<int> Marked(const SelectedGroups& selected) {
  std::set<int> groups;
  for (int g = 0; g < 256; ++g) {
    if (selected[g]) groups.insert(g);
  }
  return groups;
}

TEST(ParseGroupListTest, SelectsTheNumberedGroups) {
  struct Case {
    std::string_view line;
    std::set<int> groups;
  };
  // The last row shows three conversions at once: $10 is hexadecimal for 16, 300 keeps its low 8
  // bits as 300 - 256 = 44, and x is not a number and so gives 0. "1,2" is a single word that is
  // not a number, so it gives group 0 and neither 1 nor 2.
  const Case cases[] = {
      {":BEGINGROUP 3 7 12", {3, 7, 12}},
      {":BEGINGROUP 1 2   ", {1, 2}},
      {"  :BEGINGROUP   5", {5}},
      {":BEGINGROUP", {0}},
      {":BEGINGROUP   ", {0}},
      {":BEGINGROUP -1", {255}},
      {":BEGINGROUP 256", {0}},
      {":BEGINGROUP 1,2", {0}},
      {":BEGINGROUP $10 300 x", {16, 44, 0}},
  };
  for (const Case& c : cases) {
    SelectedGroups selected;
    selected.fill(true);  // every earlier mark is cleared
    ParseGroupList(SettingsLine(c.line), selected);
    EXPECT_EQ(Marked(selected), c.groups) << c.line;
  }
}

// A working template with something in every field that a case may change,
// so that both setting and clearing show.
GroupTemplate Start() {
  // Fields not set here keep the defaults of GroupTemplate, so a case that sets one of those to
  // its default would prove nothing.
  GroupTemplate t;
  t.password.Assign("pw");
  t.status = kStatusPublic;
  t.users = kUsersRealName;
  t.reply = kReplyNormal;
  t.options[OptionIndex("ACTIVE")] = 1;
  t.group.Assign("ZZ");
  t.origin.Assign("old");
  // Both flags start at 1 so that a security keyword that clears them can be told from one that
  // leaves them alone.
  t.read_sec_from_imail = 1;
  t.write_sec_from_imail = 1;
  return t;
}

// Builds the expected value for the security keywords from a level alone; 0xFFFF is what -1
// becomes in 16 bits.
SecuritySpec Level(uint16_t level) {
  SecuritySpec spec;
  spec.SetLevel(level);
  return spec;
}

TEST(ApplyBlockLineTest, EachKeywordChangesItsFieldOnly) {
  struct Case {
    std::string_view read;
    // Edits only what the line should change; an empty function means that the line must leave the
    // template as it was.
    std::function<void(GroupTemplate&)> expect;  // Start() into the result
  };
  // Numbers wrap to the width of their field: DAYSOLD 70000 gives 70000 - 65536 = 4464, DAYSRCVD
  // 300 gives 300 - 256 = 44, while MAXMSGS 100000 is kept whole. PASSWORD drops the first and
  // last character of its value whether or not they are quotes, so secret becomes "ecre" and ab
  // becomes empty. Text is cut to the field, 13 characters for the password and 3 for the group.
  const Case cases[] = {
      {"READSEC -1 0 0", [](GroupTemplate& t) { t.read_sec = Level(0xFFFF); }},
      {"READSEC 10 0 0",
       [](GroupTemplate& t) {
         // A level of 10 clears the flag that Start() set, while the -1 of the row before leaves
         // it at 1.
         t.read_sec = Level(10);
         t.read_sec_from_imail = 0;
       }},
      {"WRITESEC 20",
       [](GroupTemplate& t) {
         t.write_sec = Level(20);
         t.write_sec_from_imail = 0;
       }},
      {"SYSOPSEC -1", [](GroupTemplate& t) { t.sysop_sec = Level(0xFFFF); }},
      // Two keywords on one line give both the same value.
      {"READSEC 5 0 0 WRITESEC",
       [](GroupTemplate& t) {
         // The value is the line's second word, here 5, wherever the keyword stands; WRITESEC at
         // the end has no word after it and still gets 5.
         t.read_sec = t.write_sec = Level(5);
         t.read_sec_from_imail = t.write_sec_from_imail = 0;
       }},
      {"password \"secret\"",
       [](GroupTemplate& t) { t.password.Assign("secret"); }},
      {"PASSWORD \"abcdefghijklmnopq\"",
       [](GroupTemplate& t) { t.password.Assign("abcdefghijklm"); }},
      {"PASSWORD secret", [](GroupTemplate& t) { t.password.Assign("ecre"); }},
      {"PASSWORD abc", [](GroupTemplate& t) { t.password.Assign("b"); }},
      {"PASSWORD ab", [](GroupTemplate& t) { t.password.Assign(""); }},
      {"PASSWORD", [](GroupTemplate& t) { t.password.Assign(""); }},
      {"STATUS private", [](GroupTemplate& t) { t.status = kStatusPrivate; }},
      {"STATUS bother", [](GroupTemplate& t) { t.status = kStatusBoth; }},
      {"STATUS ronly", [](GroupTemplate& t) { t.status = kStatusReadOnly; }},
      {"STATUS nothing", [](GroupTemplate&) {}},
      // The value word tested last decides.
      {"STATUS ronly both",
       [](GroupTemplate& t) { t.status = kStatusReadOnly; }},
      // STATUS upper-cases the line for the tests after it.
      {"status public delete yes",
       [](GroupTemplate& t) { t.options[OptionIndex("DELETE")] = 1; }},
      // STATUS is tested before USERS upper-cases the line.
      {"users ask status private",
       [](GroupTemplate& t) { t.users = kUsersAsk; }},
      {"USERS alias", [](GroupTemplate& t) { t.users = kUsersAlias; }},
      {"USERS both", [](GroupTemplate& t) { t.users = kUsersBoth; }},
      {"REPLY net", [](GroupTemplate& t) { t.reply = kReplyNet; }},
      {"REPLY none", [](GroupTemplate& t) { t.reply = kReplyNone; }},
      {"REPLY nonet", [](GroupTemplate& t) { t.reply = kReplyNone; }},
      {"DAYSOLD 70000", [](GroupTemplate& t) { t.days_old = 4464; }},
      {"DAYSOLD -1", [](GroupTemplate& t) { t.days_old = -1; }},
      {"DAYSRCVD 300", [](GroupTemplate& t) { t.days_rcvd = 44; }},
      {"MAXMSGS -1", [](GroupTemplate& t) { t.max_msgs = -1; }},
      {"MAXMSGS 100000", [](GroupTemplate& t) { t.max_msgs = 100000; }},
      {"CHARTABLE 257", [](GroupTemplate& t) { t.char_table = 1; }},
      {"OPENFROM 480", [](GroupTemplate& t) { t.open_from = 480; }},
      {"OPENTO -1", [](GroupTemplate& t) { t.open_to = 0xFFFF; }},
      {"ACTIVE",
       [](GroupTemplate& t) { t.options[OptionIndex("ACTIVE")] = 0; }},
      {"ACTIVE no",
       [](GroupTemplate& t) { t.options[OptionIndex("ACTIVE")] = 0; }},
      {"AKA 3", [](GroupTemplate& t) { t.aka = 3; }},
      {"AKA -1", [](GroupTemplate& t) { t.aka = -1; }},
      {"GROUP -1", [](GroupTemplate& t) { t.group.Assign("-1"); }},
      {"group abcd", [](GroupTemplate& t) { t.group.Assign("abc"); }},
      {"ORIGIN -1", [](GroupTemplate& t) { t.origin.Assign(""); }},
      {"ORIGIN \"-1\"", [](GroupTemplate& t) { t.origin.Assign("-1"); }},
      // A keyword inside a value acts too.
      {"ORIGIN \"MY GROUP BBS\"",
       [](GroupTemplate& t) {
         // GROUP is found inside the quoted text and takes the line's second word, which is "MY
         // with its opening quote, three characters long.
         t.origin.Assign("MY GROUP BBS");
         t.group.Assign("\"MY");
       }},
      // Global keywords mean nothing in a block.
      {"IMAILPATH C:\\ NONET KEEPAREA 5", [](GroupTemplate&) {}},
      {":END", [](GroupTemplate&) {}},
      {":ENDGROUP", [](GroupTemplate& t) { t.group.Assign(""); }},
  };
  for (const Case& c : cases) {
    SettingsLine line = Cleaned(c.read);
    // Two separate templates, since the call changes one and the case's function edits the other.
    GroupTemplate working = Start();
    GroupTemplate expected = Start();
    c.expect(expected);
    ApplyBlockLine(line, working);
    EXPECT_EQ(working, expected) << c.read;
  }
}

// The upper-casing has to reach the caller's line, not just a copy inside the call, because
// keywords tested later search that same text.
TEST(ApplyBlockLineTest, StatusLeavesTheLineUpperCased) {
  SettingsLine line = Cleaned("status public delete yes");
  GroupTemplate working;
  ApplyBlockLine(line, working);
  EXPECT_EQ(line.View(), "STATUS PUBLIC DELETE YES");
}

}  // namespace
}  // namespace balvore
