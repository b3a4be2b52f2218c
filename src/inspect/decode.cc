/*
 * Decodes IMAIL.CF, IMAIL.AR, MAREAS and CONFIG files into named fields. RecordDecoder sends the
 * fields of one area record to a FieldSink; with a FieldCollector as the sink they become a
 * FieldList. Decode works on a whole file in memory and puts the records into the Listing, while
 * DecodeFile returns only the summary for the two area files and leaves their records to a
 * RecordSource, which reads them from the file when asked. The decoder builds its texts in buffers
 * that are reused from field to field, so what it hands to a sink lasts only until the next field.
 */
#include "inspect/decode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

#include <fmt/core.h>

#include "common/bytes.h"
#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/aka_records.h"
#include "concord/area_record.h"
#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "imail/imail_cf.h"
#include "inspect/input_file.h"
#include "inspect/inspect_error.h"
#include "inspect/text_output.h"
#include "platform/host_file_reader.h"
#include "settings/security_spec.h"

namespace balvore::inspect {
namespace {

using Area = ImailAreaRecord;
using Record = ConcordAreaRecord;
using Layout = ConcordConfigLayout;

// Changes only the ASCII letters, whatever the locale; other bytes of a file name stay as they
// are.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return upper;
}

// A listing of `file` without a summary or records yet.
Listing EmptyListing(std::string file, FileKind kind,
                     std::string records_name) {
  return {std::move(file),
          std::string(FileKindName(kind)),
          {},
          std::move(records_name),
          {}};
}

// Does not return, so callers need no return statement after it. Call it before `file` is moved
// from, as the message starts with the name.
[[noreturn]] void Refuse(std::string_view file, std::string_view why) {
  throw InspectError(kExitBadFile, fmt::format("{}: {}", file, why));
}

// `bytes` in hexadecimal, appended to `out`.
void AppendHex(std::string& out, std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (uint8_t byte : bytes) {
    // The high half first, so 0xAB gives "AB"; each byte gives two digits, zeros included.
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
}

// The 80 mark positions of one set as 'X' (or 'O') and '-', in `out`.
void SetMarks(std::string& out, std::span<const uint8_t> set, char mark) {
  // Sets all 80 positions again, because `out` is a buffer that still holds the marks of the last
  // record.
  out.assign(80, '-');
  for (size_t p = 0; p < 80; ++p) {
    // Lowest bit first: position 15 is bit 7 of byte 1. The set must have 10 bytes.
    if ((set[p / 8] >> (p % 8)) & 1) out[p] = mark;
  }
}

// Four 16-bit numbers, shown as zone:net/node.point, 2:280/5555.1 for example. It appends to a
// buffer the caller has cleared; AddressText gives the same text as a new string.
void AppendAddress(std::string& out, std::span<const uint8_t> address) {
  fmt::format_to(std::back_inserter(out), "{}:{}/{}.{}", Get16(address, 0),
                 Get16(address, 2), Get16(address, 4), Get16(address, 6));
}

std::string AddressText(std::span<const uint8_t> address) {
  return fmt::format("{}:{}/{}.{}", Get16(address, 0), Get16(address, 2),
                     Get16(address, 4), Get16(address, 6));
}

// Gives the address as one text and again as its four numbers. compare pairs CONFIG records by the
// field called "Address", so that name must match kAddressPairing.
void AddAddressFields(FieldList& fields, std::span<const uint8_t> address) {
  fields.push_back(TextField("Address", AddressText(address)));
  fields.push_back(NumberField("Zone", Get16(address, 0)));
  fields.push_back(NumberField("Net", Get16(address, 2)));
  fields.push_back(NumberField("Node", Get16(address, 4)));
  fields.push_back(NumberField("Point", Get16(address, 6)));
}

// The AkaName of a ConcordAkaRecord: the characters behind its length byte
// up to the first NUL among them (the import keeps IMAIL's NUL padding).
std::string AkaNameText(std::span<const uint8_t> aka) {
  constexpr RecordField kName = ConcordAkaRecord::kAkaName;
  // The length byte is not trusted beyond the field: with the byte itself taken off, size - 1
  // characters are the most there can be, so the subspan stays inside the record.
  const size_t length = std::min<size_t>(aka[kName.offset], kName.size - 1);
  return Utf8(CharFieldText(aka.subspan(kName.offset + 1, length)));
}

}  // namespace

// Sends the five parts of a security spec between BeginParts and EndParts, and with EndParts one
// short text for them all. x_ and o_ are filled first, since both the parts and the short text are
// made from them.
void RecordDecoder::Security(std::string_view name,
                             std::span<const uint8_t> record, size_t offset,
                             FieldSink& sink) {
  const auto spec = record.subspan(offset, SecuritySpec::kSize);
  SetMarks(x_, spec.subspan(SecuritySpec::kXMarks, 10), 'X');
  SetMarks(o_, spec.subspan(SecuritySpec::kOMarks, 10), 'O');
  const uint16_t level = Get16(spec, SecuritySpec::kLevel);
  const uint8_t second = Get8(spec, SecuritySpec::kSecondNumber);
  // Read as signed, so 0xFFFF is -1.
  const auto third =
      static_cast<int16_t>(Get16(spec, SecuritySpec::kThirdNumberDiv100));
  sink.BeginParts(name);
  sink.Number("level", level);
  sink.Number("second_number", second);
  sink.Number("third_number_div100", third);
  sink.Text("x_marks", x_);
  sink.Text("o_marks", o_);
  text_.clear();
  fmt::format_to(std::back_inserter(text_), "{} {} {}", level, second, third);
  for (size_t p = 0; p < 80; ++p) {
    // A space before each group of eight, the first included, which also parts the marks from the
    // third number: "0 0 0 *------- -------O ...".
    if (p % 8 == 0) text_ += ' ';
    // '*' stands for both marks and 'X' for X alone; otherwise o_[p] is already the right
    // character, 'O' or '-'.
    text_ += x_[p] == 'X' ? (o_[p] == 'O' ? '*' : 'X') : o_[p];
  }
  sink.EndParts(text_);
}

Field SecurityField(std::string name, std::span<const uint8_t> record,
                    size_t offset) {
  FieldList fields;
  FieldCollector collector(fields);
  RecordDecoder().Security(name, record, offset, collector);
  // Security sends exactly one field, with its parts inside it, so there is a front to take.
  return std::move(fields.front());
}

// Looks at the file name alone, in capitals, so "config.bak" in some directory is a CONFIG file.
// Other names, MAREAS.NEW for one, give no kind and the caller must get it elsewhere.
std::optional<FileKind> FileKindOfPath(std::string_view path) {
  const std::string name = Upper(HostFileName(path));
  if (name == "IMAIL.CF") return FileKind::kImailCf;
  if (name == "IMAIL.AR") return FileKind::kImailAr;
  for (std::string_view ext : {".DAT", ".BAK", ".TMP"}) {
    if (name == "MAREAS" + std::string(ext)) return FileKind::kMareas;
    if (name == "CONFIG" + std::string(ext)) return FileKind::kConfig;
  }
  return std::nullopt;
}

// Picks the layout whose record size divides the file size: 688 bytes are standard, 680 gamma2,
// 345 neither. 29240 bytes are 85 records of 344 and also 86 of 340, so the user has to say which.
// A given layout is taken without looking at the size; bytes left over then show as TrailingBytes.
AreaLayout ChooseLayout(std::string_view file, uint64_t size,
                        std::optional<AreaLayout> given) {
  if (given) return *given;
  const bool standard = size % kStandardAreaLayout.record_size == 0;
  const bool gamma2 = size % kGamma2AreaLayout.record_size == 0;
  // An empty file divides by both sizes, so it is settled here, before the test for both layouts
  // would ask the user about it.
  if (size == 0 || (standard && !gamma2)) return AreaLayout::kStandard;
  if (gamma2 && !standard) return AreaLayout::kGamma2;
  if (standard && gamma2) {
    throw InspectError(
        kExitUsage,
        fmt::format("{}: {} bytes are whole records of both layouts; give "
                    "--layout standard or --layout gamma2",
                    file, size));
  }
  // Only a size that fits neither layout gets this far.
  Refuse(file, fmt::format("{} bytes are no whole number of 344-byte or "
                           "340-byte records; give --layout to read the "
                           "whole records",
                           size));
}

// Clears text_ and fills it again instead of making a new string for each field.
void RecordDecoder::Char(std::string_view name, std::span<const uint8_t> field,
                         FieldSink& sink) {
  text_.clear();
  AppendUtf8(text_, CharFieldText(field));
  sink.Text(name, text_);
}

// The field is a length byte at `offset` with the characters behind it. `capacity` does not count
// the length byte: a Path with length 200 and room for 79 gives 79 characters.
void RecordDecoder::Counted(std::string_view name,
                            std::span<const uint8_t> record, size_t offset,
                            size_t capacity, FieldSink& sink) {
  // A length beyond the capacity (a foreign file) is cut to it.
  const size_t length = std::min<size_t>(record[offset], capacity);
  text_.clear();
  AppendUtf8(
      text_,
      std::string_view(
          reinterpret_cast<const char*>(record.data() + offset + 1), length));
  sink.Text(name, text_);
}

// The field is a template argument, so its offset and size are known at compile time.
template <const RecordField& kField>
void RecordDecoder::Char(ImailAreaView area, FieldSink& sink) {
  Char(kField.name, FieldBytes<kField>(area.bytes), sink);
}

template <const RecordField& kField>
void RecordDecoder::Number(ImailAreaView area, FieldSink& sink) {
  sink.Number(kField.name, GetField<kField>(area.bytes));
}

// Sends the fields in the order they are listed in. Kind, BaseType and Hidden are not read by a
// field of their own but worked out from the view; the attributes and options go out as the raw
// byte together with its words.
void RecordDecoder::ImailArea(std::span<const uint8_t> bytes, size_t number,
                              FieldSink& sink) {
  // first() does not check the length: `bytes` must hold at least one whole record.
  const ImailAreaView area(bytes.first<ImailAreaRecord::kSize>());
  sink.Number("Number", static_cast<int64_t>(number));
  Char<Area::kAreaName>(area, sink);
  Char<Area::kAreaDescription>(area, sink);
  Char<Area::kAreaOrigin>(area, sink);
  Number<Area::kAreaGroup>(area, sink);
  Number<Area::kAreaAka>(area, sink);
  const uint8_t attributes = GetField<Area::kAreaAttributes>(area.bytes);
  ImailAttributeNames(attributes, words_);
  sink.Words(Area::kAreaAttributes.name, attributes, words_);
  const uint8_t kind = AreaKind(area);
  text_ = AreaKindName(kind);
  sink.Word("Kind", kind, text_);
  sink.Number("BaseType", area.ImailBaseType());
  Number<Area::kAreaBoard>(area, sink);
  Char<Area::kAreaPath>(area, sink);
  const uint8_t options = GetField<Area::kAreaOptions>(area.bytes);
  ImailOptionNames(options, words_);
  sink.Words(Area::kAreaOptions.name, options, words_);
  sink.Flag("Hidden", area.Hidden());
  Number<Area::kAreaDayLimit>(area, sink);
  Number<Area::kAreaMessageLimit>(area, sink);
  Number<Area::kAreaReadLevel>(area, sink);
  Number<Area::kAreaWriteLevel>(area, sink);
}

FieldList ImailAreaFields(std::span<const uint8_t> bytes, size_t number) {
  FieldList fields;
  FieldCollector collector(fields);
  RecordDecoder().ImailArea(bytes, number, collector);
  return fields;
}

// One field of a MAREAS record, decoded by its kind. AttributeFlags,
// AreaKind, Status, Reply and Users show by their words.
void RecordDecoder::MareasField(std::span<const uint8_t> r,
                                const RecordField& field, FieldSink& sink) {
  // Texts, addresses and security specs are sent from inside the switch. Numbers and zero fields
  // leave it and are sorted out below by their offset, because their kind does not say which of
  // them show as words.
  switch (field.kind) {
    case FieldKind::kCountedText:
      // One less than the field's size, for the length byte.
      return Counted(field.name, r, field.offset, field.size - 1, sink);
    case FieldKind::kSecuritySpec:
      return Security(field.name, r, field.offset, sink);
    case FieldKind::kCharField:
      return Char(field.name, r.subspan(field.offset, field.size), sink);
    case FieldKind::kNodeAddress:
      text_.clear();
      AppendAddress(text_, r.subspan(field.offset, field.size));
      return sink.Text(field.name, text_);
    case FieldKind::kNumber:
    case FieldKind::kZero:
      break;
  }
  const uint32_t value = FieldValue(r, field);
  // The name functions below take a byte, while the sink gets the whole value, so a value without
  // a name can still be seen.
  const auto byte = static_cast<uint8_t>(value);
  if (field.offset == Record::kAttributeFlags.offset) {
    AttributeFlagNames(value, words_);
    sink.Words(field.name, value, words_);
  } else if (field.offset == Record::kAreaKind.offset) {
    text_ = AreaKindName(byte);
    sink.Word(field.name, value, text_);
  } else if (field.offset == Record::kStatus.offset) {
    text_ = StatusName(byte);
    sink.Word(field.name, value, text_);
  } else if (field.offset == Record::kReply.offset) {
    text_ = ReplyName(byte);
    sink.Word(field.name, value, text_);
  } else if (field.offset == Record::kUsers.offset) {
    text_ = UsersName(byte);
    sink.Word(field.name, value, text_);
  } else {
    sink.Number(field.name, value);
  }
}

// The record number first, then the fields in the order of kFields, then the tail. The same fields
// serve both layouts, since the records differ only in the length of their tails.
void RecordDecoder::Mareas(std::span<const uint8_t> r, size_t number,
                           FieldSink& sink) {
  sink.Number("Record", static_cast<int64_t>(number));
  for (const RecordField& field : Record::kFields) MareasField(r, field, sink);
  MareasTail(r, sink);
}

void RecordDecoder::MareasTail(std::span<const uint8_t> r, FieldSink& sink) {
  text_.clear();
  // Runs to the end of the record as given: 6 bytes for a 344-byte record, 2 for a 340-byte one,
  // hence 12 or 4 digits. `r` must therefore be exactly one record.
  AppendHex(text_, r.subspan(Record::kTail));
  sink.Text("Tail", text_);
}

FieldList MareasRecordFields(std::span<const uint8_t> r, size_t number) {
  FieldList fields;
  FieldCollector collector(fields);
  RecordDecoder().Mareas(r, number, collector);
  return fields;
}

namespace {

// IMAIL.CF's version and revision, and the shared base path.
void AddImailCfSummary(const ImailCfHeader& header, const ImailCfImage& image,
                       FieldList& summary) {
  summary.push_back(NumberField("VersionMajor", header.VersionMajor()));
  summary.push_back(NumberField("VersionMinor", header.VersionMinor()));
  summary.push_back(NumberField("ConfigRevision", header.ConfigRevision()));
  // Only reported: the addresses are decoded with an unsupported revision as well.
  summary.push_back(
      FlagField("Supported",
                header.ConfigRevision() == ImailCfHeader::kSupportedRevision));
  summary.push_back(
      TextField("SharedBasePath", Utf8(CharFieldText(image.SharedBasePath()))));
}

// One record for each address entry in use, with the AkaName its CONFIG
// record would get.
std::vector<FieldList> ImailAddresses(const ImailCfImage& image) {
  // BuildAkaRecords gives the records of the entries in use, in entry order.
  const AkaRecordList akas = BuildAkaRecords(image);
  std::vector<FieldList> records;
  for (int entry = 1; entry <= ImailCfImage::kAddressCount; ++entry) {
    if (!image.AddressInUse(entry)) continue;
    FieldList fields;
    fields.push_back(NumberField("Entry", entry));
    AddAddressFields(fields, image.Address(entry));
    // `akas` has no gaps for unused entries, so the index is the number of records made so far,
    // not `entry`. With entries 1 and 3 in use, entry 3 takes akas.records[1]. The record must be
    // pushed after this line, or the index would be one too high.
    fields.push_back(
        TextField("AkaName", AkaNameText(akas.records[records.size()].bytes)));
    records.push_back(std::move(fields));
  }
  return records;
}

}  // namespace

Listing DecodeImailCf(std::string file, std::span<const uint8_t> bytes) {
  // Both copies below read a fixed number of bytes, so a shorter file has to be refused first.
  // Bytes beyond the image are ignored.
  if (bytes.size() < ImailCfImage::kSize) {
    Refuse(file, fmt::format("{} bytes, shorter than the {} bytes balvore "
                             "reads (a run ends with run-time error 100)",
                             bytes.size(), ImailCfImage::kSize));
  }
  ImailCfHeader header;
  std::copy_n(bytes.begin(), ImailCfHeader::kSize, header.bytes.begin());
  ImailCfImage image;
  std::copy_n(bytes.begin(), ImailCfImage::kSize, image.bytes.begin());
  Listing listing =
      EmptyListing(std::move(file), FileKind::kImailCf, "addresses");
  AddImailCfSummary(header, image, listing.summary);
  listing.records = ImailAddresses(image);
  return listing;
}

namespace {
// Declared here because DecodeImailAr uses it before its definition further down.
Listing ImailArSummary(std::string file, uint64_t size);
}  // namespace

Listing DecodeImailAr(std::string file, std::span<const uint8_t> bytes) {
  Listing listing = ImailArSummary(std::move(file), bytes.size());
  // The division drops a last record that is not whole; its bytes are counted in TrailingBytes
  // instead.
  const size_t count = bytes.size() / ImailAreaRecord::kSize;
  listing.records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    listing.records.push_back(ImailAreaFields(
        bytes.subspan(i * ImailAreaRecord::kSize, ImailAreaRecord::kSize),
        i + 1));
  }
  return listing;
}

namespace {

// Needs only the file's size, so DecodeFile can give the summary without reading a record.
Listing ImailArSummary(std::string file, uint64_t size) {
  Listing listing = EmptyListing(std::move(file), FileKind::kImailAr, "areas");
  const uint64_t count = size / ImailAreaRecord::kSize;
  listing.summary.push_back(
      NumberField("AreaCount", static_cast<int64_t>(count)));
  listing.summary.push_back(NumberField(
      "TrailingBytes", static_cast<int64_t>(size % ImailAreaRecord::kSize)));
  return listing;
}

// As with IMAIL.AR, made from the size alone. 1380 bytes in the standard layout are 4 records and
// 4 trailing bytes.
Listing MareasSummary(std::string file, uint64_t file_size, AreaLayout layout) {
  const size_t size = LayoutOf(layout).record_size;
  Listing listing = EmptyListing(std::move(file), FileKind::kMareas, "records");
  const uint64_t count = file_size / size;
  listing.summary.push_back(
      TextField("Layout", std::string(LayoutName(layout))));
  listing.summary.push_back(
      NumberField("RecordSize", static_cast<int64_t>(size)));
  listing.summary.push_back(
      NumberField("RecordCount", static_cast<int64_t>(count)));
  listing.summary.push_back(
      NumberField("TrailingBytes", static_cast<int64_t>(file_size % size)));
  return listing;
}

}  // namespace

// The layout is taken as given; Decode gets it from ChooseLayout first.
Listing DecodeMareas(std::string file, std::span<const uint8_t> bytes,
                     AreaLayout layout) {
  Listing listing = MareasSummary(std::move(file), bytes.size(), layout);
  const size_t size = LayoutOf(layout).record_size;
  const size_t count = bytes.size() / size;
  listing.records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    listing.records.push_back(
        MareasRecordFields(bytes.subspan(i * size, size), i + 1));
  }
  return listing;
}

// Records read per window of the file.
constexpr size_t kWindowRecords = 256;

size_t RecordSource::size() const {
  // A record size of 0 marks a source whose records already stand decoded in a Listing. Otherwise
  // they are in the file, count_ of them.
  return record_size_ == 0 ? listing_->records.size() : count_;
}

// Gives the raw bytes of one record, reading the file only when the record is not in the window.
// The span points into window_ and is good until a call that reads again. `index` must be below
// size(), or count_ - index would wrap. It is empty for a source without a file.
std::span<const uint8_t> RecordSource::Bytes(size_t index) const {
  if (record_size_ == 0) return {};
  if (index < first_ || index >= first_ + held_) {
    // A window when the records are read in order, else the one record
    // (compare reads OLD's records in NEW's order).
    const bool in_order = held_ == 0 || index == first_ + held_;
    // With 600 records read in order, the windows hold 256, 256 and 88. A jump to record 5 then
    // reads that one alone, and if record 6 is asked for next, that counts as in order again and
    // reads a full window.
    const size_t records =
        in_order ? std::min(kWindowRecords, count_ - index) : 1;
    // Marks the window empty before it is overwritten. If Read throws, the next call reads again
    // rather than taking half-filled bytes for the old records.
    held_ = 0;
    window_.resize(records * record_size_);
    // Multiplied in 64 bits, so that the offset does not overflow where size_t is narrower.
    in_->Read(uint64_t{index} * record_size_, window_);
    first_ = index;
    held_ = records;
  }
  return {window_.data() + (index - first_) * record_size_, record_size_};
}

FieldList RecordSource::operator[](size_t index) const {
  if (record_size_ == 0) return listing_->records[index];
  FieldList fields;
  FieldCollector collector(fields);
  Send(index, collector);
  return fields;
}

// Sends a record from either place, so callers need not know whether it was decoded before or is
// decoded now. Though const, it changes the window and the decoder's buffers, so one source must
// not be used by two threads at once.
void RecordSource::Send(size_t index, FieldSink& sink) const {
  if (record_size_ == 0) return SendFields(listing_->records[index], sink);
  const std::span<const uint8_t> record = Bytes(index);
  if (imail_ar_) {
    decoder_.ImailArea(record, index + 1, sink);
  } else {
    decoder_.Mareas(record, index + 1, sink);
  }
}

Listing DecodeFile(FileKind kind, const std::string& path,
                   std::optional<AreaLayout> layout, RecordSource& source) {
  // Shared, as the RecordSource goes on reading from the file after this function has returned.
  auto in = std::make_shared<InputFile>(path);
  const uint64_t size = in->size();
  // Drops what the caller's source held before. For IMAIL.CF and CONFIG it stays empty, as their
  // records are in the Listing, and it is also empty if a file is refused below.
  source = RecordSource();
  switch (kind) {
    case FileKind::kImailCf:
      return DecodeImailCf(path, in->Head(ImailCfImage::kSize));
    case FileKind::kConfig:
      // Only the head is read; the real size goes along for the length of the tail.
      return DecodeConfig(path, in->Head(kConfigBytesDecoded), size);
    case FileKind::kImailAr:
      source =
          RecordSource(in, static_cast<size_t>(size / ImailAreaRecord::kSize),
                       ImailAreaRecord::kSize, true);
      return ImailArSummary(path, size);
    case FileKind::kMareas:
      break;
  }
  // May throw, so it comes before the source is set.
  const AreaLayout chosen = ChooseLayout(path, size, layout);
  const size_t record_size = LayoutOf(chosen).record_size;
  source = RecordSource(in, static_cast<size_t>(size / record_size),
                        record_size, false);
  return MareasSummary(path, size, chosen);
}

// Here the whole file is in memory, so its size is that of `bytes`.
Listing DecodeConfig(std::string file, std::span<const uint8_t> bytes) {
  return DecodeConfig(std::move(file), bytes, bytes.size());
}

namespace {

// The address records of CONFIG.DAT's AKA array from `start` on, as far as
// `bytes` hold them whole.
std::vector<FieldList> ConfigAddresses(std::span<const uint8_t> bytes,
                                       uint32_t start, uint8_t count) {
  std::vector<FieldList> records;
  for (size_t n = 0; n < count; ++n) {
    const size_t at = start + n * ConcordAkaRecord::kSize;
    // Stops at the first record that is cut off. The list is then shorter than `count`, which is
    // how AddConfigBlock knows to set Truncated.
    if (at + ConcordAkaRecord::kSize > bytes.size()) break;
    const auto aka = bytes.subspan(at, ConcordAkaRecord::kSize);
    FieldList fields;
    // The place in the array, from 1; compare shows it as the position of an address.
    fields.push_back(NumberField("Number", static_cast<int64_t>(n + 1)));
    fields.push_back(TextField("AkaName", AkaNameText(aka)));
    AddAddressFields(fields, FieldBytes<ConcordAkaRecord::kAkaAddress>(aka));
    records.push_back(std::move(fields));
  }
  return records;
}

// The counts of the fixed block of a CONFIG.DAT of the known layout, its
// tail, and its addresses.
void AddConfigBlock(std::span<const uint8_t> bytes, uint64_t size,
                    Listing& listing) {
  FieldList& s = listing.summary;
  // The counts are read without a check here: the caller makes sure that `bytes` reach the end of
  // the fixed block.
  const uint8_t leading = bytes[Layout::kLeadingArrayCount];
  const uint8_t aka_count = bytes[Layout::kAkaCount];
  s.push_back(NumberField("LeadingArrayCount", leading));
  s.push_back(NumberField("AkaCount", aka_count));
  // Compares the length the file states with the one its two counts lead to; a mismatch is shown,
  // and the addresses are still read by the counts.
  s.push_back(FlagField("ArraysLengthMatches",
                        Get16(bytes, Layout::kArraysLength) ==
                            Layout::ArraysLength(leading, aka_count)));
  const uint32_t tail = Layout::ConfigTailStart(leading, aka_count);
  // Tested first because the sizes are unsigned: a file that ends before its tail would otherwise
  // give a huge length instead of 0.
  s.push_back(NumberField("TailLength",
                          size > tail ? static_cast<int64_t>(size - tail) : 0));
  listing.records =
      ConfigAddresses(bytes, Layout::AkaArrayStart(leading), aka_count);
  // Must come after the records are read, as it compares how many were whole with how many the
  // file claims.
  s.push_back(FlagField("Truncated", listing.records.size() < aka_count));
}

}  // namespace

// `head` is the start of the file and `size` the length of all of it. `head` must hold the header
// whenever `size` says the file has one, since the check below is made on `size`.
Listing DecodeConfig(std::string file, std::span<const uint8_t> head,
                     uint64_t size) {
  // Cut to the same limit that DecodeFile reads, so a file gives the same listing whether it was
  // loaded whole or only in part.
  const std::span<const uint8_t> bytes =
      head.first(std::min<size_t>(head.size(), kConfigBytesDecoded));
  if (size < Layout::kHeaderSize) {
    Refuse(file, fmt::format("{} bytes, shorter than the {}-byte header", size,
                             Layout::kHeaderSize));
  }
  Listing listing =
      EmptyListing(std::move(file), FileKind::kConfig, "addresses");
  const uint16_t fixed = Get16(bytes, Layout::kFixedBlockLength);
  const bool known = fixed == Layout::kKnownFixedBlockLength;
  listing.summary.push_back(NumberField("FixedBlockLength", fixed));
  listing.summary.push_back(FlagField("KnownLayout", known));
  listing.summary.push_back(
      NumberField("ArraysLength", Get16(bytes, Layout::kArraysLength)));
  const size_t block_end = Layout::kBlockOffset + Layout::kBlockSize;
  // With another fixed block length the offsets inside the block cannot be relied on, and a short
  // file may not hold it. The listing then has just the three summary fields above and no
  // addresses.
  if (known && bytes.size() >= block_end) AddConfigBlock(bytes, size, listing);
  return listing;
}

Listing Decode(FileKind kind, std::string file, std::span<const uint8_t> bytes,
               std::optional<AreaLayout> layout) {
  switch (kind) {
    case FileKind::kImailCf:
      return DecodeImailCf(std::move(file), bytes);
    case FileKind::kImailAr:
      return DecodeImailAr(std::move(file), bytes);
    case FileKind::kMareas: {
      // Chosen on a line of its own, while `file` still has its text for an error message; the
      // next line moves it away.
      const AreaLayout chosen = ChooseLayout(file, bytes.size(), layout);
      return DecodeMareas(std::move(file), bytes, chosen);
    }
    case FileKind::kConfig:
      return DecodeConfig(std::move(file), bytes);
  }
  // Each kind returns above, so this is reached only by a value outside the enumeration.
  return {};
}

}  // namespace balvore::inspect
