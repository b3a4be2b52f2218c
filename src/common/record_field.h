// RecordField: one named field of a byte record (offset, width, kind), and
// the reads and writes of a field by its description.
//
// Each record type names its fields as RecordField constants and lists them,
// in file order, in one table, so the code that builds or reads a record and
// the code that walks a record field by field use the same offsets. The
// accessors take the field as a template argument and check its width when
// they are compiled.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "common/bytes.h"
#include "common/counted_text.h"

namespace balvore {

enum class FieldKind : uint8_t {
  kNumber,        // little-endian number of 1, 2 or 4 bytes
  kCountedText,   // CountedText: a length byte, then size - 1 characters
  kCharField,     // characters up to the first NUL byte
  kSecuritySpec,  // a 25-byte access specification
  kNodeAddress,   // zone, net, node and point: four words
  kZero,          // never written: always zero
};

struct RecordField {
  std::string_view name;
  size_t offset;
  size_t size;
  FieldKind kind;

  constexpr size_t End() const { return offset + size; }
};

// True when the fields stand in offset order, none overlapping another, and
// all inside a record of `record_size` bytes.
constexpr bool InOrderWithin(std::span<const RecordField> fields,
                             size_t record_size) {
  size_t end = 0;
  for (const RecordField& field : fields) {
    if (field.offset < end || field.size == 0) return false;
    end = field.End();
  }
  return end <= record_size;
}

// True when, in addition, each field starts where the one before it ends,
// from byte 0 up to `end`: the table names every byte there.
constexpr bool Contiguous(std::span<const RecordField> fields, size_t end) {
  size_t next = 0;
  for (const RecordField& field : fields) {
    if (field.offset != next || field.size == 0) return false;
    next = field.End();
  }
  return next == end;
}

// The number in a field of 1, 2 or 4 bytes, for code that walks a table of
// fields and knows each one only when it runs.
inline uint32_t FieldValue(std::span<const uint8_t> record,
                           const RecordField& field) {
  if (field.size == 1) return Get8(record, field.offset);
  if (field.size == 2) return Get16(record, field.offset);
  return Get32(record, field.offset);
}

// The number type that holds a number field of kField's width.
template <const RecordField& kField>
using FieldNumber = std::conditional_t<
    kField.size == 1, uint8_t,
    std::conditional_t<kField.size == 2, uint16_t, uint32_t>>;

template <const RecordField& kField>
FieldNumber<kField> GetField(std::span<const uint8_t> record) {
  static_assert(kField.kind == FieldKind::kNumber);
  static_assert(kField.size == 1 || kField.size == 2 || kField.size == 4);
  if constexpr (kField.size == 1) return Get8(record, kField.offset);
  if constexpr (kField.size == 2) return Get16(record, kField.offset);
  if constexpr (kField.size == 4) return Get32(record, kField.offset);
}

template <const RecordField& kField>
void PutField(std::span<uint8_t> record, FieldNumber<kField> value) {
  static_assert(kField.kind == FieldKind::kNumber);
  static_assert(kField.size == 1 || kField.size == 2 || kField.size == 4);
  if constexpr (kField.size == 1) Put8(record, kField.offset, value);
  if constexpr (kField.size == 2) Put16(record, kField.offset, value);
  if constexpr (kField.size == 4) Put32(record, kField.offset, value);
}

// The bytes of kField, of its fixed width.
template <const RecordField& kField>
std::span<const uint8_t, kField.size> FieldBytes(
    std::span<const uint8_t> record) {
  return record.subspan<kField.offset, kField.size>();
}
// Copies `bytes` into kField, whose width they have.
template <const RecordField& kField>
void PutFieldBytes(std::span<uint8_t> record,
                   std::span<const uint8_t, kField.size> bytes) {
  std::copy(bytes.begin(), bytes.end(), record.begin() + kField.offset);
}

// The CountedText type that fills kField.
template <const RecordField& kField>
using FieldText = CountedText<kField.size - 1>;

// Stores `text` into the CountedText field kField, cut to its capacity.
template <const RecordField& kField>
void PutFieldText(std::span<uint8_t> record, std::string_view text) {
  static_assert(kField.kind == FieldKind::kCountedText);
  FieldText<kField>(text).StoreAt(record, kField.offset);
}

}  // namespace balvore
