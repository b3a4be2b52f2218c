#include "imail/imail_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/char_field.h"
#include "support/imail_ar_writer.h"

namespace balvore {
namespace {

ImailAreaRecord RecordOf(const test::ImailArea& area) {
  const test::Bytes bytes = test::ImailAreaBytes(area);
  ImailAreaRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  return record;
}

std::string Text(std::span<const uint8_t> field) {
  return std::string(TextFromCharField(field).View());
}

TEST(ImailAreaRecordTest, ReadsEveryFieldWhereTheWriterPutIt) {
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
  EXPECT_EQ(Text(record.AreaName()), "FIDO.SYSOP");
  EXPECT_EQ(Text(record.AreaDescription()), "Sysop chat");
  EXPECT_EQ(Text(record.AreaOrigin()), "Somewhere BBS");
  EXPECT_EQ(Text(record.AreaPath()), "C:\\MAIL\\SYSOP\\");
  EXPECT_EQ(record.AreaGroup(), 0xC7);
  EXPECT_EQ(record.AreaAka(), 0x2A);
  EXPECT_EQ(record.AreaAttributes(), 0x93);
  EXPECT_EQ(record.AreaBoard(), 0xB5);
  EXPECT_EQ(record.AreaOptions(), 0x6C);
  EXPECT_EQ(record.AreaDayLimit(), 0xD1);
  EXPECT_EQ(record.AreaMessageLimit(), 0xBEEF);
  EXPECT_EQ(record.AreaReadLevel(), 0x1234);
  EXPECT_EQ(record.AreaWriteLevel(), 0xFEDC);
  // Little-endian words in the file.
  EXPECT_EQ(record.bytes[315], 0xEF);
  EXPECT_EQ(record.bytes[316], 0xBE);
}

TEST(ImailAreaRecordTest, FieldsThatFillTheirWidthKeepEveryCharacter) {
  const std::string name(51, 'N'), description(61, 'D'), origin(64, 'O'),
      path(80, 'P');
  const ImailAreaRecord record = RecordOf({.name = name,
                                           .description = description,
                                           .origin = origin,
                                           .path = path});
  EXPECT_EQ(Text(record.AreaName()), name);
  EXPECT_EQ(Text(record.AreaDescription()), description);
  EXPECT_EQ(Text(record.AreaOrigin()), origin);
  EXPECT_EQ(Text(record.AreaPath()), path);
}

TEST(ImailAreaRecordTest, EmptyNameIsEmptyText) {
  ImailAreaRecord record = RecordOf({.name = ""});
  record.bytes[1] = 'X';  // behind the first NUL: not part of the text
  EXPECT_EQ(Text(record.AreaName()), "");
}

TEST(ImailAreaRecordTest, DerivedValuesOfTheAttributes) {
  struct Case {
    uint8_t attributes;
    uint8_t base_type;
    bool echo, local, net;
  };
  const Case cases[] = {
      {0x00, 0, false, false, false},  {0x03, 3, false, false, false},
      {0x0F, 15, false, false, false}, {0x80, 0, true, false, false},
      {0x90, 0, true, true, false},    {0x95, 5, true, true, false},
      {0xA1, 1, true, false, true},    {0xB3, 3, true, true, true},
      {0x34, 4, false, false, false},  // bits 5 and 4 without bit 7
      {0xFF, 15, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "attributes 0x" << std::hex << int{c.attributes});
    const ImailAreaRecord record = RecordOf({.attributes = c.attributes});
    EXPECT_EQ(record.ImailBaseType(), c.base_type);
    EXPECT_EQ(record.EchoPattern(), c.echo);
    EXPECT_EQ(record.LocalPattern(), c.local);
    EXPECT_EQ(record.NetPattern(), c.net);
  }
}

TEST(ImailAreaRecordTest, HiddenIsBitThreeOfTheOptions) {
  EXPECT_TRUE(RecordOf({.options = 0x08}).Hidden());
  EXPECT_TRUE(RecordOf({.options = 0xFF}).Hidden());
  EXPECT_FALSE(RecordOf({.options = 0xF7}).Hidden());
  EXPECT_FALSE(RecordOf({.options = 0x00}).Hidden());
}

}  // namespace
}  // namespace balvore
