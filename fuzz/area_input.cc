/*
 * Converts between a flat byte string and an AreaInput, so that any fuzzer data becomes one area
 * record with its settings and group template, and a chosen AreaInput can be written as such data.
 * The layout is the area record, the shared base path, a switch byte, a group byte, the template's
 * numbers and four counted texts. Nothing in the bytes marks a field, so both directions must keep
 * the same order and widths; a field added to one has to be added to the other at the same place.
 * The form has room for one excluded group and one excluded name.
 */
#include "fuzz/area_input.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "common/bytes.h"

namespace balvore::fuzz {
namespace {

// These values are part of the byte format: renumbering them changes what existing inputs mean.
// Bit 0x80 is ignored when decoding.
enum SwitchBit : uint8_t {
  kUseDescription = 0x01,
  kNoEcho = 0x02,
  kNoLocal = 0x04,
  kNoNet = 0x08,
  kNoHidden = 0x10,
  kExcludeGroup = 0x20,
  kExcludeName = 0x40,
};

// Hands out the input front to back; past its end every byte is zero.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  void Fill(std::span<uint8_t> out) {
    for (uint8_t& byte : out) byte = Byte();
  }
  // The position stops at the end, so short or empty input still decodes and the remaining numbers
  // become zero.
  uint8_t Byte() { return at_ < data_.size() ? data_[at_++] : 0; }
  // Get16 here and Put16 in ByteWriter have to agree on the byte order. With one byte left, the
  // second is read as zero.
  uint16_t Word() {
    std::array<uint8_t, 2> bytes;
    Fill(bytes);
    return Get16(bytes, 0);
  }
  uint32_t Long() {
    std::array<uint8_t, 4> bytes;
    Fill(bytes);
    return Get32(bytes, 0);
  }
  // A length byte, then that many characters (fewer when the data ends).
  std::string Text() {
    // Unlike Fill, this does not pad: a length of 200 with three bytes left gives three
    // characters, and no data at all gives an empty text.
    const size_t length = Byte();
    std::string text;
    while (text.size() < length && at_ < data_.size()) {
      text.push_back(static_cast<char>(data_[at_++]));
    }
    return text;
  }

 private:
  std::span<const uint8_t> data_;
  size_t at_ = 0;
};

class ByteWriter {
 public:
  void Bytes(std::span<const uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  void Byte(uint8_t byte) { out_.push_back(byte); }
  void Word(uint16_t word) {
    std::array<uint8_t, 2> bytes;
    Put16(bytes, 0, word);
    Bytes(bytes);
  }
  void Long(uint32_t value) {
    std::array<uint8_t, 4> bytes;
    Put32(bytes, 0, value);
    Bytes(bytes);
  }
  void Text(std::string_view text) {
    // One byte holds the length, so a text may have at most 255 characters.
    Byte(static_cast<uint8_t>(text.size()));
    Bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  // Moves the bytes out, so it is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// Reads the fields in the order EncodeTemplateNumbers writes them. The casts bring back negative
// values: the word 0xFFFF becomes -1 in days_old.
void DecodeTemplateNumbers(ByteReader& in, GroupTemplate& t) {
  in.Fill(t.read_sec.bytes);
  in.Fill(t.write_sec.bytes);
  in.Fill(t.sysop_sec.bytes);
  t.read_sec_from_imail = in.Byte();
  t.write_sec_from_imail = in.Byte();
  t.status = in.Byte();
  t.users = in.Byte();
  t.reply = in.Byte();
  t.days_old = static_cast<int16_t>(in.Word());
  t.days_rcvd = in.Byte();
  t.max_msgs = static_cast<int32_t>(in.Long());
  t.char_table = in.Byte();
  t.open_from = in.Word();
  t.open_to = in.Word();
  in.Fill(t.options);
  t.aka = static_cast<int16_t>(in.Word());
}

void EncodeTemplateNumbers(const GroupTemplate& t, ByteWriter& out) {
  out.Bytes(t.read_sec.bytes);
  out.Bytes(t.write_sec.bytes);
  out.Bytes(t.sysop_sec.bytes);
  out.Byte(t.read_sec_from_imail);
  out.Byte(t.write_sec_from_imail);
  out.Byte(t.status);
  out.Byte(t.users);
  out.Byte(t.reply);
  out.Word(static_cast<uint16_t>(t.days_old));
  out.Byte(t.days_rcvd);
  out.Long(static_cast<uint32_t>(t.max_msgs));
  out.Byte(t.char_table);
  out.Word(t.open_from);
  out.Word(t.open_to);
  out.Bytes(t.options);
  out.Word(static_cast<uint16_t>(t.aka));
}

// The two exclusions come as arguments because the settings hold them as a table and a list, not
// as switches. Description and no_net together give 0x01 | 0x08 = 0x09.
uint8_t SwitchByte(const ConverterSettings& s, bool exclude_group,
                   bool exclude_name) {
  uint8_t bits = 0;
  if (s.use_description) bits |= kUseDescription;
  if (s.no_echo) bits |= kNoEcho;
  if (s.no_local) bits |= kNoLocal;
  if (s.no_net) bits |= kNoNet;
  if (s.no_hidden) bits |= kNoHidden;
  if (exclude_group) bits |= kExcludeGroup;
  if (exclude_name) bits |= kExcludeName;
  return bits;
}

}  // namespace

// DecodeAreaInput writes through this pointer, so the entries must exist before it runs.
AreaInput::AreaInput() {
  settings.excluded_areas.entries = std::make_unique<ExcludedAreas::Entries>();
}

AreaInput DecodeAreaInput(std::span<const uint8_t> data) {
  ByteReader in(data);
  AreaInput input;
  in.Fill(input.area.bytes);
  in.Fill(input.shared_base_path);
  const uint8_t switches = in.Byte();
  const uint8_t excluded_group = in.Byte();
  ConverterSettings& s = input.settings;
  s.use_description = (switches & kUseDescription) != 0;
  s.no_echo = (switches & kNoEcho) != 0;
  s.no_local = (switches & kNoLocal) != 0;
  s.no_net = (switches & kNoNet) != 0;
  s.no_hidden = (switches & kNoHidden) != 0;
  // The group byte is consumed even when the switch is off, which keeps the later fields at the
  // same offsets. The index is a byte, 0 to 255.
  s.excluded_groups[excluded_group] = (switches & kExcludeGroup) != 0;

  GroupTemplate& t = input.group_template;
  DecodeTemplateNumbers(in, t);
  t.password.Assign(in.Text());
  t.group.Assign(in.Text());
  t.origin.Assign(in.Text());
  // Read whether or not it is used, matching the encoder, which writes this text in either case.
  // With the switch on, even an empty name counts as one entry.
  const std::string excluded_name = in.Text();
  if ((switches & kExcludeName) != 0) {
    (*s.excluded_areas.entries)[0].Assign(excluded_name);
    s.excluded_areas.count = 1;
  }
  return input;
}

std::vector<uint8_t> EncodeAreaInput(const AreaInput& input) {
  const ConverterSettings& s = input.settings;
  // Finds only the lowest excluded group: with 3 and 15 excluded, 3 is written and 15 is lost.
  const auto group =
      std::find(s.excluded_groups.begin(), s.excluded_groups.end(), true);
  const bool exclude_group = group != s.excluded_groups.end();
  const bool exclude_name = s.excluded_areas.count > 0;

  ByteWriter out;
  out.Bytes(input.area.bytes);
  out.Bytes(input.shared_base_path);
  out.Byte(SwitchByte(s, exclude_group, exclude_name));
  // Zero stands both for group 0 and for no group; the switch bit tells them apart.
  out.Byte(exclude_group
               ? static_cast<uint8_t>(group - s.excluded_groups.begin())
               : 0);
  const GroupTemplate& t = input.group_template;
  EncodeTemplateNumbers(t, out);
  out.Text(t.password.View());
  out.Text(t.group.View());
  out.Text(t.origin.View());
  // Takes the first name only. Without one, the empty text still adds its zero length byte.
  out.Text(exclude_name ? (*s.excluded_areas.entries)[0].View() : "");
  return out.Take();
}

}  // namespace balvore::fuzz
