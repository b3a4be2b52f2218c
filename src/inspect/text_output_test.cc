/*
 * Checks, byte for byte, how text is escaped, measured, cut and wrapped for a terminal, and what
 * the table, field and CSV printers make of it. The text functions run through lists of cases, one
 * loop for each list; the printers write into string streams, so that padding and line ends are
 * compared too. Each Style is built by hand with its colour and width, so no expectation depends
 * on the terminal or the environment the tests run in.
 */
#include "inspect/text_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/csv_output.h"
#include "inspect/table_output.h"

namespace balvore::inspect {
namespace {

TEST(PrintableTest, ControlCharactersAndStrayBytesAreEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The text with a NUL needs its length given, since a plain literal would end at that byte. The
  // C1 case is split in two literals because "31" are hex digits too and would be read as part of
  // the \x9b escape.
  const Case cases[] = {
      {"MAREAS.DAT", "MAREAS.DAT"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x94\x94", "caf\xc3\xa9 \xe2\x94\x94"},  // UTF-8 stays
      {"csi\xc2\x9b"
       "31m",
       "csi\\xc2\\x9b31m"},              // U+009B, a C1 control
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // U+00A0 is no control
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},
      {"cut \xe2\x94", "cut \\xe2\\x94"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"past \xf4\x90\x80\x80", "past \\xf4\\x90\\x80\\x80"},
  };
  // Showing twice changes nothing because a backslash is not itself escaped: \x1b as four
  // characters is plain ASCII. So a name that really holds those four characters looks the same as
  // one that holds the ESC byte.
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
    // What is shown once shows the same again.
    EXPECT_EQ(Printable(c.shown), c.shown);
  }
  EXPECT_EQ(Printable("two\nlines\x1b\n", true), "two\nlines\\x1b\n");
}

// Every printer escapes, colour or not, and pads by what is shown.
TEST(PrintableTest, TablesFieldsAndHeadingsShowNamesEscaped) {
  std::ostringstream out;
  // The ESC byte is shown as four characters, so the first cell takes 7 columns, not 4, and "x" is
  // padded to 7 before the gap of two.
  PrintTable(out, Style(false), {"File", "Kind"},
             {{"\x1b[2J", "mareas"}, {"x", "y"}});
  PrintFields(out, Style(false), {{"OLD", "dir\x1b]0;title\x07"}});
  // With colour on, the ESC bytes that remain are the two Paint adds itself; the one in the text
  // comes out as characters.
  out << Style(true).Paint(Tone::kHeading, "\x1b[31m") << '\n';
  EXPECT_EQ(out.str(),
            "File     Kind\n"
            "\\x1b[2J  mareas\n"
            "x        y\n"
            "OLD  dir\\x1b]0;title\\x07\n"
            "\x1b[1m\\x1b[31m\x1b[0m\n");
}

// Columns as a terminal shows them, and cuts that keep whole characters.
TEST(WidthTest, CutsKeepWholeCharactersAndEndInTheMark) {
  struct Case {
    std::string text;
    size_t columns;  // DisplayWidth
    size_t width;    // cut to
    std::string cut;
  };
  // Bytes and columns differ in all of these: the é and the corner take one column in 2 and 3
  // bytes, the kanji and the emoji two columns in 3 and 4, the combining accent none in 2.
  const std::string e_acute = "\xc3\xa9", corner = "\xe2\x94\x94";
  const std::string kanji = "\xe6\xbc\xa2", combining = "\xcc\x81";
  const std::string emoji = "\xf0\x9f\x98\x80";
  const std::string mark(kCutMark);
  // The mark takes a column of its own: GENERAL cut to 6 keeps five letters. At width 0 there is
  // no room even for the mark, so the result is empty.
  const Case cases[] = {
      {"GENERAL", 7, 7, "GENERAL"},
      {"GENERAL", 7, 6, "GENER" + mark},
      {"GENERAL", 7, 1, mark},
      {"GENERAL", 7, 0, ""},
      {"caf" + e_acute + "s", 5, 4, "caf" + mark},  // never half an é
      {"caf" + e_acute + "s", 5, 5, "caf" + e_acute + "s"},
      {corner + corner + corner, 3, 2, corner + mark},
      {kanji + kanji + "x", 5, 4, kanji + mark},  // 2 + 1 columns
      {kanji + kanji + "x", 5, 3, kanji + mark},  // not half a kanji
      {"e" + combining + "e" + combining + "e", 3, 2, "e" + combining + mark},
      {emoji + "ab", 4, 3, emoji + mark},
      {"\\xe9t\\xe9", 9, 6, "\\xe9t" + mark},  // escapes are text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " to " + std::to_string(c.width));
    EXPECT_EQ(DisplayWidth(c.text), c.columns);
    const std::string cut = CutToWidth(c.text, c.width);
    EXPECT_EQ(cut, c.cut);
    // Less than the width is right too: two kanji and an x cut to 4 give 3 columns, because the
    // second kanji does not fit in the one column left before the mark.
    EXPECT_LE(DisplayWidth(cut), c.width);
    EXPECT_EQ(Printable(cut), cut);  // no byte of a character left alone
  }
}

TEST(WidthTest, WrapsAtBlanksAndBreaksAWordWiderThanALine) {
  struct Case {
    std::string text;
    size_t width, hang;
    std::vector<std::string> lines;
  };
  const std::string kanji = "\xe6\xbc\xa2";
  // A line may be exactly full, and the blank it breaks at is dropped. With width 9 and hang 2,
  // later lines have 7 columns: "cccc dd" just fits, while "cccc ddd" needs 8 and is broken.
  const Case cases[] = {
      {"", 10, 0, {""}},
      {"fits in ten", 11, 0, {"fits in ten"}},
      {"READSEC 20 0 0 XX------ --------",
       16,
       0,
       {"READSEC 20 0 0", "XX------", "--------"}},
      {"one two three", 7, 0, {"one two", "three"}},  // the blank after "two"
      {"concord\\msgs\\long", 8, 0, {"concord\\", "msgs\\lon", "g"}},
      {kanji + kanji + kanji, 5, 0, {kanji + kanji, kanji}},
      {"aaaa bbbb cccc", 9, 2, {"aaaa bbbb", "cccc"}},
      {"aaaa bbbb cccc dd", 9, 2, {"aaaa bbbb", "cccc dd"}},
      {"aaaa bbbb cccc ddd", 9, 2, {"aaaa bbbb", "cccc", "ddd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrapToWidth(c.text, c.width, c.hang), c.lines);
  }
}

TEST(WidthTest, TheTerminalsWidthThenColumnsThen80AndNoLimitThroughAPipe) {
  struct Case {
    bool terminal;
    std::optional<TerminalSize> size;
    const char* columns;
    std::optional<size_t> width;
  };
  // A size of 0 columns counts as no size. COLUMNS must be a positive number as a whole: "90x"
  // gives 80, not 90.
  const Case cases[] = {
      {true, TerminalSize{132, 43}, "100", 132},  // the terminal's own wins
      {true, std::nullopt, "100", 100},
      {true, TerminalSize{0, 0}, "100", 100},
      {true, std::nullopt, nullptr, 80},
      {true, std::nullopt, "", 80},
      {true, std::nullopt, "0", 80},
      {true, std::nullopt, "wide", 80},
      {true, std::nullopt, "90x", 80},
      {false, std::nullopt, "100", std::nullopt},  // a pipe: nothing is cut
      {false, TerminalSize{80, 25}, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns ? c.columns : "(unset)");
    EXPECT_EQ(LineWidth(c.terminal, c.size, c.columns), c.width);
  }
}

// A table too wide has its widest columns narrowed, the same width each,
// none below its header; a wrapped column takes more lines.
TEST(WidthTest, TablesNarrowTheirWidestColumnsToFit) {
  const Row headers = {"No", "Name", "Fate"};
  const std::vector<Row> rows = {
      {"1", "A.VERY.LONG.AREA.NAME.INDEED", "written as record 3"},
      {"2", "SHORT", "left out: EXCLUDEAREA because its name is on line 20"}};
  std::ostringstream narrow, wrapped, wide;
  // Of 40 columns the two gaps take 4 and "No" takes 2; the 34 left are shared as 17 and 17, the
  // mark included.
  PrintTable(narrow, Style(false, 40), headers, rows);
  // The last list names the columns to wrap, counted from 0: Fate wraps at 17 columns while Name
  // is still cut.
  PrintTable(wrapped, Style(false, 40), headers, rows, {}, {2});
  PrintTable(wide, Style(false), headers, rows);
  EXPECT_EQ(narrow.str(),
            "No  Name               Fate\n"
            "1   A.VERY.LONG.AREA…  written as recor…\n"
            "2   SHORT              left out: EXCLUD…\n");
  EXPECT_EQ(wrapped.str(),
            "No  Name               Fate\n"
            "1   A.VERY.LONG.AREA…  written as record\n"
            "                       3\n"
            "2   SHORT              left out:\n"
            "                       EXCLUDEAREA\n"
            "                       because its name\n"
            "                       is on line 20\n");
  EXPECT_EQ(
      wide.str(),
      "No  Name                          Fate\n"
      "1   A.VERY.LONG.AREA.NAME.INDEED  written as record 3\n"
      "2   SHORT                         left out: EXCLUDEAREA because its "
      "name is on line 20\n");
  // Columns that cannot narrow enough: each line is cut.
  std::ostringstream tiny;
  // The first column takes 8 and the gap 2, so of 12 columns two are left for Fate: one letter and
  // the mark.
  PrintTable(tiny, Style(false, 12), {"Name", "Fate"},
             {{"GENERAL.AREA", "written"}});
  EXPECT_EQ(tiny.str(), "Name      F…\nGENERAL…  w…\n");
}

// Indent, label and gap take 11 of the 31 columns, so a value starts with 20. Its further lines
// are indented by 2 more and have 18, which "(level from IMAIL)" fills exactly. An empty label
// keeps its place, so STATUS lines up with READSEC.
TEST(WidthTest, FieldValuesTakeFurtherLinesIndented) {
  std::ostringstream out;
  PrintFields(
      out, Style(false, 31),
      {{"group 0", "READSEC 65535 0 0 X------- -------- (level from IMAIL)"},
       {"", "STATUS PUBLIC"}},
      "  ");
  EXPECT_EQ(out.str(),
            "  group 0  READSEC 65535 0 0\n"
            "             X------- --------\n"
            "             (level from IMAIL)\n"
            "           STATUS PUBLIC\n");
}

TEST(CsvTest, CellsThatASpreadsheetWouldRunAreMadeText) {
  std::ostringstream out;
  // Only the first character decides, so "a=b" stays as it is, and a cell that already starts with
  // an apostrophe gets no second one.
  PrintCsvRow(out, {"=cmd|' /C calc'!A0", "+1", "-1", "@SUM(A1)", "\tx", "\rx",
                    "a=b", "", "'quoted", "12", "=a,b"});
  // The tab and the carriage return are judged before they are escaped, or the cell would start
  // with a harmless backslash. The apostrophe goes inside the quotes that the comma in "=a,b"
  // calls for.
  EXPECT_EQ(
      out.str(),
      "'=cmd|' /C calc'!A0,'+1,'-1,'@SUM(A1),'\\x09x,'\\x0dx,a=b,,'quoted,12,"
      "\"'=a,b\"\r\n");
}

}  // namespace
}  // namespace balvore::inspect
