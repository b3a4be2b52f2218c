/*
 * Builds IMAIL.AR images in memory from ImailArea descriptions. ImailArFile turns each area into
 * one fixed-size record with ImailAreaBytes and appends the records in the order given, so an
 * area's place in the vector decides its place in the file.
 */
#include "sample/imail_ar_writer.h"

#include <algorithm>
#include <string_view>

#include "common/bytes.h"
#include "sample/put_char_field.h"

namespace balvore::sample {
namespace {

// The record layout, written out here on its own so that tests of the
// reader's offsets do not merely repeat them.
constexpr size_t kName = 0, kNameSize = 51;
constexpr size_t kDescription = 51, kDescriptionSize = 61;
constexpr size_t kOrigin = 112, kOriginSize = 64;
constexpr size_t kGroup = 176;
constexpr size_t kAka = 177;
constexpr size_t kAttributes = 228;
constexpr size_t kBoard = 229;
// These 80 bytes end at offset 309; byte 310 belongs to no field here and stays zero.
constexpr size_t kPath = 230, kPathSize = 80;
constexpr size_t kOptions = 311;
constexpr size_t kDayLimit = 314;
constexpr size_t kMessageLimit = 315;
constexpr size_t kReadLevel = 394;
constexpr size_t kWriteLevel = 396;

}  // namespace

Bytes ImailAreaBytes(const ImailArea& area) {
  // Starting from zeros supplies the NUL padding, since PutCharField writes nothing behind a short
  // text.
  Bytes record(kImailAreaSize, 0);
  PutCharField(record, kName, kNameSize, area.name);
  PutCharField(record, kDescription, kDescriptionSize, area.description);
  PutCharField(record, kOrigin, kOriginSize, area.origin);
  PutCharField(record, kPath, kPathSize, area.path);
  record[kGroup] = area.group;
  record[kAka] = area.aka;
  record[kAttributes] = area.attributes;
  record[kBoard] = area.board;
  record[kOptions] = area.options;
  record[kDayLimit] = area.day_limit;
  Put16(record, kMessageLimit, area.message_limit);
  Put16(record, kReadLevel, area.read_level);
  Put16(record, kWriteLevel, area.write_level);
  return record;
}

Bytes ImailArFile(const std::vector<ImailArea>& areas) {
  Bytes file;
  // Records have no header or separator: the third starts at 2 * 2228 = 4456, and an empty list
  // gives an empty file.
  file.reserve(areas.size() * kImailAreaSize);
  for (const ImailArea& area : areas) {
    const Bytes record = ImailAreaBytes(area);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

}  // namespace balvore::sample
