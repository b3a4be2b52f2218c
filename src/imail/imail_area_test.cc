/*
 * Checks that the offsets, widths and masks of ImailAreaLayout find what RecordOf has put into a
 * record. Text and Number fetch a single field, chosen at compile time, from the record's own
 * bytes. The tests of attributes and options go through View instead, and so cover the values
 * derived from the bits.
 */
#include "imail/imail_area.h"

#include <gtest/gtest.h>

#include <string>

#include "common/char_field.h"
#include "support/imail_area_record.h"

namespace balvore {
namespace {

using test::RecordOf;
using R = ImailAreaRecord;

// The text ends at the first NUL, or at the full width of the field when there is none.
template <const RecordField& kField>
std::string Text(const ImailAreaRecord& record) {
  return std::string(
      TextFromCharField(FieldBytes<kField>(record.bytes)).View());
}

// The return type is left to GetField, as the number fields are one or two bytes wide.
template <const RecordField& kField>
auto Number(const ImailAreaRecord& record) {
  return GetField<kField>(record.bytes);
}

TEST(ImailAreaRecordTest, ReadsEveryFieldWhereTheWriterPutIt) {
  // All the numbers differ, so a field read at another one's offset shows up. The two bytes of
  // each word differ as well, which would show them swapped.
  const ImailAreaRecord record = RecordOf({.name = "FIDO.SYSOP",
                                           .description = "Sysop chat",
                                           .origin = "Somewhere BBS",
                                           .path = "C:\\MAIL\\SYSOP\\",
                                           .group = 0xC7,
                                           .aka = 0x2A,
                                           .attributes = 0x93,
                                           .board = 0xB5,
                                           .options = 0x6C,
                                           .day_limit = 0xD1,
                                           .message_limit = 0xBEEF,
                                           .read_level = 0x1234,
                                           .write_level = 0xFEDC});
  EXPECT_EQ(Text<R::kAreaName>(record), "FIDO.SYSOP");
  EXPECT_EQ(Text<R::kAreaDescription>(record), "Sysop chat");
  EXPECT_EQ(Text<R::kAreaOrigin>(record), "Somewhere BBS");
  EXPECT_EQ(Text<R::kAreaPath>(record), "C:\\MAIL\\SYSOP\\");
  EXPECT_EQ(Number<R::kAreaGroup>(record), 0xC7);
  EXPECT_EQ(Number<R::kAreaAka>(record), 0x2A);
  EXPECT_EQ(Number<R::kAreaAttributes>(record), 0x93);
  EXPECT_EQ(Number<R::kAreaBoard>(record), 0xB5);
  EXPECT_EQ(Number<R::kAreaOptions>(record), 0x6C);
  EXPECT_EQ(Number<R::kAreaDayLimit>(record), 0xD1);
  EXPECT_EQ(Number<R::kAreaMessageLimit>(record), 0xBEEF);
  EXPECT_EQ(Number<R::kAreaReadLevel>(record), 0x1234);
  EXPECT_EQ(Number<R::kAreaWriteLevel>(record), 0xFEDC);
  // Little-endian words in the file.
  EXPECT_EQ(record.bytes[315], 0xEF);
  EXPECT_EQ(record.bytes[316], 0xBE);
}

TEST(ImailAreaRecordTest, FieldsThatFillTheirWidthKeepEveryCharacter) {
  // The lengths are the field widths, which leaves no room for a NUL. Name, description and origin
  // lie back to back at 0, 51 and 112, so reading one byte too many would pick up a letter of the
  // next field.
  const std::string name(51, 'N'), description(61, 'D'), origin(64, 'O'),
      path(80, 'P');
  const ImailAreaRecord record = RecordOf({.name = name,
                                           .description = description,
                                           .origin = origin,
                                           .path = path});
  EXPECT_EQ(Text<R::kAreaName>(record), name);
  EXPECT_EQ(Text<R::kAreaDescription>(record), description);
  EXPECT_EQ(Text<R::kAreaOrigin>(record), origin);
  EXPECT_EQ(Text<R::kAreaPath>(record), path);
}

TEST(ImailAreaRecordTest, EmptyNameIsEmptyText) {
  // AreaName starts at offset 0, so byte 0 is the NUL that ends the empty name.
  ImailAreaRecord record = RecordOf({.name = ""});
  record.bytes[1] = 'X';  // behind the first NUL: not part of the text
  EXPECT_EQ(Text<R::kAreaName>(record), "");
}

TEST(ImailAreaRecordTest, DerivedValuesOfTheAttributes) {
  struct Case {
    uint8_t attributes;
    uint8_t base_type;
    bool echo, local, net;
  };
  // A pattern holds when all bits of its mask are set. 0xB3 has bits 7, 5 and 4, so it matches
  // 0x80, 0x90 and 0xA0 alike, and its low nibble gives base type 3. 0x34 matches none, because
  // each mask includes bit 7.
  const Case cases[] = {
      {0x00, 0, false, false, false},  {0x03, 3, false, false, false},
      {0x0F, 15, false, false, false}, {0x80, 0, true, false, false},
      {0x90, 0, true, true, false},    {0x95, 5, true, true, false},
      {0xA1, 1, true, false, true},    {0xB3, 3, true, true, true},
      {0x34, 4, false, false, false},  // bits 5 and 4 without bit 7
      {0xFF, 15, true, true, true},
  };
  for (const Case& c : cases) {
    // The braces turn the byte into an int; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message()
                 << "attributes 0x" << std::hex << int{c.attributes});
    const ImailAreaRecord record = RecordOf({.attributes = c.attributes});
    EXPECT_EQ(record.View().ImailBaseType(), c.base_type);
    EXPECT_EQ(record.View().EchoPattern(), c.echo);
    EXPECT_EQ(record.View().LocalPattern(), c.local);
    EXPECT_EQ(record.View().NetPattern(), c.net);
  }
}

TEST(ImailAreaRecordTest, HiddenIsBitThreeOfTheOptions) {
  EXPECT_TRUE(RecordOf({.options = 0x08}).View().Hidden());
  EXPECT_TRUE(RecordOf({.options = 0xFF}).View().Hidden());
  // 0xF7 has every bit but bit 3, so a mask with any other bit in it would fail here.
  EXPECT_FALSE(RecordOf({.options = 0xF7}).View().Hidden());
  EXPECT_FALSE(RecordOf({.options = 0x00}).View().Hidden());
}

}  // namespace
}  // namespace balvore
