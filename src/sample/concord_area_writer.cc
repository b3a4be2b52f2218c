/*
 * Builds each area in a zero-filled buffer and writes its fields at fixed offsets that do not
 * overlap, so the writes could come in another order with the same result. ConcordAreasFile calls
 * ConcordAreaBytes for each area and joins the records; the texts go through PutCounted and the
 * three security records through PutSecurity. No state is kept between calls.
 */
#include "sample/concord_area_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/bytes.h"

namespace balvore::sample {
namespace {

// MAREAS.DAT record offsets, the same in both record sizes.
constexpr size_t kMark1 = 0, kMark2 = 2;
constexpr size_t kAttributeFlags = 4;
constexpr size_t kBaseType = 8;
// A text takes one length byte plus its capacity: the path starts at 9, and 9 + 1 + 79 = 89 is
// where the name starts. A changed capacity therefore moves every offset behind it.
constexpr size_t kPath = 9, kPathCapacity = 79;
constexpr size_t kName = 89, kNameCapacity = 60;
constexpr size_t kShortName = 150, kShortNameCapacity = 12;
constexpr size_t kGroupText = 163, kGroupTextCapacity = 3;
constexpr size_t kPassword = 167, kPasswordCapacity = 15;
constexpr size_t kBoard = 183;
constexpr size_t kKind = 184;
constexpr size_t kStatus = 185;
constexpr size_t kReply = 186;
constexpr size_t kUsers = 187;
constexpr size_t kReadSecurity = 188;
constexpr size_t kWriteSecurity = 213;
constexpr size_t kSysopSecurity = 238;
constexpr size_t kDaysOld = 263;
constexpr size_t kDaysReceived = 265;
constexpr size_t kMaxMessages = 267;
constexpr size_t kAka = 271;
constexpr size_t kCharTable = 272;
constexpr size_t kOrigin = 273, kOriginCapacity = 60;
constexpr size_t kOpenFrom = 334;
// This last field ends before byte 338, so record_size must be at least that; records of 340 and
// 344 bytes differ only in trailing zeros.
constexpr size_t kOpenTo = 336;

constexpr uint16_t kMark1Value = 6814;
constexpr uint16_t kMark2Value = 1283;

// Offsets inside a 25-byte security record.
constexpr size_t kThirdDiv100 = 0, kSecond = 2, kLevel = 3;
constexpr size_t kXMarks = 5, kOMarks = 15;

// Checks the length before it writes, then stores "news" as the byte 4 and four characters. The
// rest of the field is not touched and is zero only because the record began that way.
void PutCounted(Bytes& record, size_t offset, size_t capacity,
                std::string_view text) {
  if (text.size() > capacity) throw std::invalid_argument("text too long");
  record[offset] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), record.begin() + offset + 1);
}

// The two mark sets fill bytes 5-14 and 15-24, so a record at 188 ends where the next begins, at
// 213.
void PutSecurity(Bytes& record, size_t offset, const SecurityBytes& spec) {
  Put16(record, offset + kThirdDiv100, spec.third_div100);
  Put8(record, offset + kSecond, spec.second);
  Put16(record, offset + kLevel, spec.level);
  std::copy(spec.x_marks.begin(), spec.x_marks.end(),
            record.begin() + offset + kXMarks);
  std::copy(spec.o_marks.begin(), spec.o_marks.end(),
            record.begin() + offset + kOMarks);
}

}  // namespace

Bytes ConcordAreaBytes(const ConcordArea& area, size_t record_size) {
  Bytes record(record_size, 0);
  Put16(record, kMark1, kMark1Value);
  Put16(record, kMark2, kMark2Value);
  Put32(record, kAttributeFlags, area.attribute_flags);
  Put8(record, kBaseType, area.base_type);
  PutCounted(record, kPath, kPathCapacity, area.path);
  PutCounted(record, kName, kNameCapacity, area.name);
  PutCounted(record, kShortName, kShortNameCapacity, area.short_name);
  PutCounted(record, kGroupText, kGroupTextCapacity, area.group_text);
  PutCounted(record, kPassword, kPasswordCapacity, area.password);
  Put8(record, kBoard, area.board);
  Put8(record, kKind, area.kind);
  Put8(record, kStatus, area.status);
  Put8(record, kReply, area.reply);
  Put8(record, kUsers, area.users);
  PutSecurity(record, kReadSecurity, area.read);
  PutSecurity(record, kWriteSecurity, area.write);
  PutSecurity(record, kSysopSecurity, area.sysop);
  Put16(record, kDaysOld, area.days_old);
  Put16(record, kDaysReceived, area.days_received);
  Put16(record, kMaxMessages, area.max_messages);
  Put8(record, kAka, area.aka);
  Put8(record, kCharTable, area.char_table);
  PutCounted(record, kOrigin, kOriginCapacity, area.origin);
  Put16(record, kOpenFrom, area.open_from);
  Put16(record, kOpenTo, area.open_to);
  return record;
}

Bytes ConcordAreasFile(const std::vector<ConcordArea>& areas,
                       size_t record_size) {
  Bytes file;
  file.reserve(areas.size() * record_size);
  for (const ConcordArea& area : areas) {
    // Record i starts at i * record_size, with nothing before or between; no areas give an empty
    // file.
    const Bytes record = ConcordAreaBytes(area, record_size);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace balvore::sample
