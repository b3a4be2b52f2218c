// The facts the settings reader tells an observer, and that telling them
// changes nothing that is read.
#include "settings/settings_observer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/read_settings.h"
#include "support/group_template_printer.h"
#include "support/memory_file_system.h"

namespace balvore {
namespace {

// The end is exclusive: in "KEEPAREA 70000" the first word prints as 0-8 and the second as 9-14.
// Equal ends mean there is no text, as in 11-11 for a bare :BEGINGROUP.
std::string PlaceText(Place place) {
  return std::to_string(place.begin) + "-" + std::to_string(place.end);
}

std::string_view StandingName(Standing standing) {
  switch (standing) {
    case Standing::kFirstWord:
      return "first word";
    case Standing::kStartOfFirstWord:
      return "start of first word";
    case Standing::kLaterWord:
      return "later word";
    case Standing::kInsideWord:
      return "inside word";
    case Standing::kInsideValue:
      return "inside value";
  }
  // Reached only by a value outside the enumerators listed. The switch has no default, so a
  // compiler can warn when an enumerator is added without a name here.
  return "?";
}

std::string_view ReadName(ReadAs read) {
  switch (read) {
    case ReadAs::kNothing:
      return "nothing";
    case ReadAs::kMissing:
      return "missing";
    case ReadAs::kNotANumber:
      return "not a number";
    case ReadAs::kNumber:
      return "number";
    case ReadAs::kText:
      return "text";
    case ReadAs::kValueWord:
      return "value word";
    case ReadAs::kNoValueWord:
      return "no value word";
    case ReadAs::kYes:
      return "yes";
    case ReadAs::kNoYes:
      return "no yes";
  }
  return "?";
}

std::string_view FitName(Fit fit) {
  switch (fit) {
    // A value stored whole adds nothing to its event, so just the cut and the unstored ones stand
    // out. The other texts begin with a space because they are appended directly.
    case Fit::kWhole:
      return "";
    case Fit::kCut:
      return " cut";
    case Fit::kNotStored:
      return " not stored";
  }
  return "?";
}

// Writes down every fact of a reading, one text each.
class RecordingObserver : public SettingsObserver {
 public:
  // The event shows the line as read and as cleaned, separated by bars, then its length. That
  // length counts the comment too: "keeparea 70000 ; cut" has 20 characters although its cleaned
  // text has 15.
  void Line(const LineFacts& line) override {
    events.push_back(
        std::string(line.context == LineContext::kBlock ? "block " : "line ") +
        std::string(line.read) + "|" + std::string(line.cleaned) + "|" +
        std::to_string(line.length) + " words " + PlaceText(line.first_word) +
        " " + PlaceText(line.second_word) + (line.tab_in_word ? " tab" : ""));
  }
  void Keyword(const KeywordFact& keyword) override {
    std::string event = "keyword " + std::string(keyword.row.keyword) + "@" +
                        std::to_string(keyword.position) + " " +
                        std::string(StandingName(keyword.standing));
    // Set when the keyword was found within another keyword's value, as NONET is in MAREAPATH
    // C:\NONET. The pointer is null otherwise and must be tested before use.
    if (keyword.value_of != nullptr) {
      event += " of " + std::string(keyword.value_of->keyword);
    }
    events.push_back(event);
  }
  void Value(const ValueFact& value) override {
    // The two leading blanks set a value apart from the keyword event it follows in the list.
    std::string event =
        "  " + PlaceText(value.place) + " " + std::string(ReadName(value.read));
    if (value.read == ReadAs::kNumber) {
      event += " " + std::to_string(value.number);
    }
    // A field with a capacity holds text, so its length and stored text are shown. Other values
    // are shown as a number with the bits and sign of its storage; a plain switch such as NONET
    // has width 0 and gives "-> 1 in 0u".
    if (value.row.field.capacity > 0) {
      event += " (" + std::to_string(value.length) + ") -> \"" +
               std::string(value.text) + "\"";
    } else {
      event += " -> " + std::to_string(value.value) + " in " +
               std::to_string(value.width.bits) +
               (value.width.is_signed ? "s" : "u");
    }
    event += FitName(value.fit);
    if (value.from_imail) event += " from IMAIL";
    events.push_back(event);
  }
  void Ignored(const IgnoredFact& ignored) override {
    events.push_back("ignored " + std::string(ignored.row.keyword) + "@" +
                     std::to_string(ignored.position) + " " +
                     (ignored.why == IgnoredBecause::kLetterCase
                          ? "letter case"
                          : "out of place") +
                     ", " + std::string(StandingName(ignored.standing)));
  }
  void BlockEnded(const SelectedGroups& selected, bool closed) override {
    std::string groups;
    // The groups are listed in rising order whatever their order on the :BEGINGROUP line.
    for (int g = 0; g < 256; ++g) {
      if (selected[g]) groups += " " + std::to_string(g);
    }
    events.push_back(std::string(closed ? "closed" : "unclosed") + groups);
  }

  // Holds the events in the order they were told, which lets a test compare the whole sequence and
  // not just its contents.
  std::vector<std::string> events;
};

class SettingsObserverTest : public ::testing::Test {
 protected:
  // files_ is built from fs_ and console_, so both must stay declared before it: members are
  // initialised in order of declaration.
  SettingsObserverTest() : files_(fs_, console_) {}

  struct Result {
    std::unique_ptr<ConverterSettings> settings;
    std::unique_ptr<GroupTemplateTable> templates;
  };

  // Every call replaces the file and fills new settings and templates, so two readings can be
  // compared without one leaving anything in the other's results.
  Result Read(std::string_view text, SettingsObserver* observer) {
    fs_.Write("BALVORE.CFG", text);
    Result result{std::make_unique<ConverterSettings>(),
                  std::make_unique<GroupTemplateTable>()};
    // ReadSettings asserts that this storage exists and keeps it through its reset, so it has to
    // be allocated by the caller.
    result.settings->excluded_areas.entries =
        std::make_unique<ExcludedAreas::Entries>();
    ReadSettings(console_, files_, *result.settings, *result.templates,
                 observer);
    return result;
  }

  test::MemoryFileSystem fs_;
  Console console_;
  CheckedFiles files_;
};

// One text drives each kind of fact through a global part, a closed block and a block cut off by
// the end of the file.
TEST_F(SettingsObserverTest, ToldLinesKeywordsValuesAndIgnoredKeywords) {
  RecordingObserver observer;
  Read(
      "keeparea 70000 ; cut\r\n"
      "MAREAPATH C:\\NONET\r\n"
      "EXCLUDEGROUP 300\r\n"
      "nonet nolocal\r\n"
      "ACTIVE\tYES\r\n"
      ":BEGINGROUP 3 x 7\r\n"
      "status public delete yes\r\n"
      "PASSWORD \"abcdefghijklmnopq\"\r\n"
      "READSEC -1 0 0 NONET\r\n"
      ":ENDGROUP\r\n"
      ":BEGINGROUP\r\n"
      "ACTIVE Y",
      &observer);
  // Numbers are cut to their storage: 70000 - 65536 = 4464 in 16 bits, and -1 becomes 65535. The x
  // in the group list counts as 0, hence "closed 0 3 7". The password's length of 19 is its 17
  // letters plus both quotes, while 13 letters are stored. A tab does not part words, so
  // "ACTIVE\tYES" is one word of 10 characters.
  const std::vector<std::string> expected = {
      "line keeparea 70000 ; cut|KEEPAREA 70000 |20 words 0-8 9-14",
      "keyword KEEPAREA@0 first word",
      "  9-14 number 70000 -> 4464 in 16u cut",
      "line MAREAPATH C:\\NONET|MAREAPATH C:\\NONET|18 words 0-9 10-18",
      "keyword MAREAPATH@0 first word",
      "  10-18 text (8) -> \"C:\\NONET\"",
      "keyword NONET@13 inside value of MAREAPATH",
      "  0-0 nothing -> 1 in 0u",
      "line EXCLUDEGROUP 300|EXCLUDEGROUP 300|16 words 0-12 13-16",
      "keyword EXCLUDEGROUP@0 first word",
      "  13-16 number 300 -> 0 in 8u not stored",
      "line nonet nolocal|NONET nolocal|13 words 0-5 6-13",
      "keyword NONET@0 first word",
      "  0-0 nothing -> 1 in 0u",
      "ignored NOLOCAL@6 letter case, later word",
      "line ACTIVE\tYES|ACTIVE\tYES|10 words 0-10 10-10 tab",
      "ignored ACTIVE@0 out of place, start of first word",
      "line :BEGINGROUP 3 x 7|:BEGINGROUP 3 x 7|17 words 0-11 12-13",
      "keyword :BEGINGROUP@0 first word",
      "  12-13 number 3 -> 3 in 8u",
      "  14-15 not a number -> 0 in 8u",
      "  16-17 number 7 -> 7 in 8u",
      "block status public delete yes|STATUS public delete yes|24 words 0-6 "
      "7-13",
      "keyword STATUS@0 first word",
      "  0-0 value word -> 2 in 8u",
      "keyword DELETE@14 later word",
      "  0-0 yes -> 1 in 8u",
      "block PASSWORD \"abcdefghijklmnopq\"|PASSWORD \"abcdefghijklmnopq\"|28 "
      "words 0-8 9-28",
      "keyword PASSWORD@0 first word",
      "  9-28 text (19) -> \"abcdefghijklm\" cut",
      "block READSEC -1 0 0 NONET|READSEC -1 0 0 NONET|20 words 0-7 8-10",
      "keyword READSEC@0 first word",
      "  8-20 number -1 -> 65535 in 16u cut from IMAIL",
      "ignored NONET@15 out of place, inside value",
      "block :ENDGROUP|:ENDGROUP|9 words 0-9 9-9",
      "keyword GROUP@4 inside word",
      "  9-9 missing (0) -> \"\"",
      "closed 0 3 7",
      "line :BEGINGROUP|:BEGINGROUP|11 words 0-11 11-11",
      "keyword :BEGINGROUP@0 first word",
      "  11-11 missing -> 0 in 8u",
      "block ACTIVE Y|ACTIVE Y|8 words 0-6 7-8",
      "keyword ACTIVE@0 first word",
      "  0-0 no yes -> 0 in 8u",
      "unclosed 0",
  };
  EXPECT_EQ(observer.events, expected);
}

// The keyword and its blank take 10 characters and the path 290, which makes the reported length
// 300 although just 255 characters are kept.
TEST_F(SettingsObserverTest, ALineCutAt255KeepsItsLength) {
  RecordingObserver observer;
  Read("IMAILPATH " + std::string(290, 'x') + "\nNONET", &observer);
  // Stops the test here when nothing was told, since events[0] would not exist.
  ASSERT_FALSE(observer.events.empty());
  // The bar in front ties the match to the length field behind the cleaned text.
  EXPECT_NE(observer.events[0].find("|300 words"), std::string::npos)
      << observer.events[0];
}

// The observer's reading stores exactly what the converter's does.
TEST_F(SettingsObserverTest, ObservingChangesNothingThatIsRead) {
  // The text mixes cases where observing could plausibly disturb the reading: keywords behind
  // other keywords, values that are cut or out of range, a quoted text containing GROUP, a default
  // block for group 0 followed by one for 5 and 6, and a global keyword both on a closing line and
  // after it.
  const std::string text =
      "imailpath c:\\imail ; a\r\nNONET MAREAPATH x nolocal\r\n"
      "KEEPAREA $1F\r\nEXCLUDEGROUP -1\r\nexcludearea Sysop.Chat\r\n"
      ":BEGINGROUP 0\r\nstatus private users ask REPLY net\r\n"
      "READSEC 10 0 0 X------- OOOOOOOO\r\nSYSOPSEC -1\r\nAKA -1 ORIGIN "
      "\"A GROUP\"\r\nDAYSOLD 70000\r\n:END\r\n:BEGINGROUP 5 6\r\n"
      "PASSWORD pw\r\nACTIVE yes\r\n:END CREATEGAMMA2\r\nCREATEGAMMA2\r\n";
  RecordingObserver observer;
  const Result observed = Read(text, &observer);
  const Result plain = Read(text, nullptr);
  // Shows that the observer really took part; without any events the comparison below would prove
  // nothing.
  EXPECT_FALSE(observer.events.empty());
  EXPECT_EQ(*observed.templates, *plain.templates);
  const ConverterSettings& a = *observed.settings;
  const ConverterSettings& b = *plain.settings;
  EXPECT_EQ(a.imail_path, b.imail_path);
  EXPECT_EQ(a.marea_path, b.marea_path);
  EXPECT_EQ(a.no_net, b.no_net);
  EXPECT_EQ(a.no_local, b.no_local);
  EXPECT_EQ(a.keep_area_count, b.keep_area_count);
  EXPECT_EQ(a.excluded_groups, b.excluded_groups);
  EXPECT_EQ(a.layout, b.layout);
  // Ends the test on a difference, as the entries compared next only mean something when both
  // readings stored the same number of names.
  ASSERT_EQ(a.excluded_areas.count, b.excluded_areas.count);
  // The text has one EXCLUDEAREA line, so entry 0 is the one in use. Each reading has its own
  // storage, so the names are compared and not the pointers.
  EXPECT_EQ((*a.excluded_areas.entries)[0], (*b.excluded_areas.entries)[0]);
}

}  // namespace
}  // namespace balvore
