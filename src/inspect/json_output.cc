/*
 * Writes JSON in two ways: PrintJson dumps a finished document, while JsonWriter streams one value
 * by value through a block buffer. A value first calls Next, which reserves room for its longest
 * form and puts down the comma, line break and indentation its place needs; the bytes are then
 * written at the returned pointer and taken over by Commit. The stack of levels knows which
 * bracket closes and whether a comma is due. Strings have a fast path here, and text that is not
 * UTF-8 falls back to nlohmann's serializer, as floating-point numbers do.
 */
#include "inspect/json_output.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "inspect/text_output.h"

namespace balvore::inspect {
namespace {

// Bytes that are not UTF-8 come out as the replacement character; nlohmann's default handler would
// throw.
constexpr auto kReplace = Json::error_handler_t::replace;

// The bytes gathered before they go out in one write.
constexpr size_t kBlock = 256 * 1024;

// How a byte of a string is written: as it is, escaped, or as the first
// byte of a longer UTF-8 character, which is checked.
enum ByteClass : uint8_t { kPlain, kEscape, kLead };
constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> classes{};
  for (size_t byte = 0; byte < 256; ++byte) {
    classes[byte] = byte < 0x20 || byte == '"' || byte == '\\' ? kEscape
                    : byte >= 0x80                             ? kLead
                                                               : kPlain;
  }
  return classes;
}();

// Whether none of the 8 bytes of `word` is to be escaped or above ASCII:
// each byte tested at once.
bool AllPlain(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const auto has_zero = [](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  // A wanted byte shows up as a set high bit. 0x1F - 0x20 gives 0xFF, high bit set, while 'a'
  // gives 0x41 and stays clear. A quote XORed with a quote is 0, and 0 - 1 sets the bit too. A
  // borrow can mark a neighbour wrongly, but only above a byte that is itself special, so the test
  // against zero stays exact.
  const uint64_t special =
      (word & kHigh) | ((word - 0x20 * kOnes) & ~word & kHigh) |
      has_zero(word ^ ('"' * kOnes)) | has_zero(word ^ ('\\' * kOnes));
  return special == 0;
}

// `text` as a JSON string the way nlohmann's dump writes it, at `out`, which
// has room for 2 + 6 * size bytes: quotes, backslashes and control
// characters escaped, all else as it is. The end of what it wrote, or
// nullptr when `text` is no UTF-8.
char* AppendEscaped(char* out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '"';
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* const plain = at;
    uint64_t word;
    // memcpy loads the word without regard to alignment. The loop stops at the first eight bytes
    // that hold a special one, and the byte loop below then finds its place.
    while (end - at >= 8 && AllPlain((std::memcpy(&word, at, 8), word))) {
      at += 8;
    }
    if (end - at < 8) {
      // The last few bytes in one word, filled up with plain ones.
      word = 0x6161616161616161u;
      // The filler is the letter a, which is plain, so the answer depends on the text alone. For
      // the four bytes ab"c it is no; the byte loop stops at the quote, ab is copied, the quote
      // escaped, and c goes out in the next round.
      std::memcpy(&word, at, static_cast<size_t>(end - at));
      if (AllPlain(word)) at = end;
    }
    while (at < end && kByteClass[static_cast<uint8_t>(*at)] == kPlain) ++at;
    std::memcpy(out, plain, static_cast<size_t>(at - plain));
    out += at - plain;
    if (at == end) break;
    const auto byte = static_cast<uint8_t>(*at);
    if (kByteClass[byte] == kLead) {
      const size_t length =
          Utf8CharacterLength({at, static_cast<size_t>(end - at)});
      // Part of the text may already stand at `out`. It does not count until the caller commits
      // it.
      if (length == 0) return nullptr;
      std::memcpy(out, at, length);
      out += length;
      at += length;
      continue;
    }
    ++at;
    *out++ = '\\';
    switch (byte) {
      case '"':
      case '\\':
        *out++ = static_cast<char>(byte);
        continue;
      case '\b':
        *out++ = 'b';
        continue;
      case '\f':
        *out++ = 'f';
        continue;
      case '\n':
        *out++ = 'n';
        continue;
      case '\r':
        *out++ = 'r';
        continue;
      case '\t':
        *out++ = 't';
        continue;
      default:
        break;
    }
    std::memcpy(out, "u00", 3);
    out[3] = kHex[byte >> 4];
    out[4] = kHex[byte & 0xF];
    out += 5;
  }
  *out++ = '"';
  return out;
}

// The two lower-case hexadecimal digits of each byte.
constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  constexpr char kDigits[] = "0123456789abcdef";
  for (size_t byte = 0; byte < 256; ++byte) {
    // Byte 0xAB has its digits at 342 and 343, so Hex can copy both at once.
    pairs[2 * byte] = kDigits[byte >> 4];
    pairs[2 * byte + 1] = kDigits[byte & 0xF];
  }
  return pairs;
}();

}  // namespace

void PrintJson(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, kReplace) << '\n';
}

JsonWriter::JsonWriter(std::ostream& out) : out_(out), buffer_(kBlock) {}

void JsonWriter::Flush() {
  out_.write(data(), static_cast<std::streamsize>(used_));
  used_ = 0;
  // Counting the flushes lets ValueSince see that the bytes behind a Mark have left the buffer.
  ++flushes_;
}

bool JsonWriter::ValueSince(Mark mark, std::string& value) const {
  // After a flush the position means nothing any more; `value` is left untouched and the caller
  // must do without it.
  if (mark.flushes != flushes_) return false;
  value.assign(buffer_.data() + mark.at, used_ - mark.at);
  return true;
}

void JsonWriter::Raw(std::string_view value) {
  char* at = Next(value.size());
  std::memcpy(at, value.data(), value.size());
  Commit(at + value.size());
}

// Gives room at the end of the used part without using it up. The pointer holds only until the
// next call, which may flush or resize the buffer.
char* JsonWriter::Room(size_t more) {
  if (buffer_.size() - used_ < more) {
    Flush();
    if (buffer_.size() < more) buffer_.resize(more);
  }
  return data() + used_;
}

// A value after a key stands on the key's line and gets no separator. Otherwise the second entry
// at depth 1 is preceded by a comma, a line break and two spaces. The level is marked as not empty
// at once, so Next may be called only once for each entry.
char* JsonWriter::Next(size_t more) {
  if (after_key_) {
    after_key_ = false;
    return Room(more);
  }
  if (levels_.empty()) return Room(more);
  const size_t indent = 2 * levels_.size();
  char* at = Room(2 + indent + more);
  Level& level = levels_.back();
  if (!level.empty) *at++ = ',';
  *at++ = '\n';
  std::memset(at, ' ', indent);
  level.empty = false;
  return at + indent;
}

void JsonWriter::Open(char bracket) {
  char* at = Next(1);
  *at++ = bracket;
  Commit(at);
  // Pushed only after Next, because the bracket itself is an entry of the level around it.
  levels_.push_back({bracket == '{' ? '}' : ']'});
}

void JsonWriter::Key(std::string_view key) {
  // Two quotes, a colon and a space make 4, plus at most 6 for each byte of the key.
  char* at = Next(4 + 6 * key.size());
  if (char* end = AppendEscaped(at, key)) {
    std::memcpy(end, ": ", 2);
    Commit(end + 2);
  } else {
    // Keeps the separator and indentation from Next and drops the half-written key, which the
    // serializer then writes anew.
    Commit(at);
    Serialize(Json(key), 0);
    std::memcpy(Room(2), ": ", 2);
    used_ += 2;
  }
  after_key_ = true;
}

JsonKeyText::JsonKeyText(std::string_view key) : key_(key) {
  written_.resize(4 + 6 * key.size());
  if (char* end = AppendEscaped(written_.data(), key)) {
    std::memcpy(end, ": ", 2);
    written_.resize(static_cast<size_t>(end + 2 - written_.data()));
  } else {
    // Empty marks a key that is not UTF-8. A written key has at least four characters, so the two
    // cannot be confused.
    written_.clear();
  }
}

void JsonWriter::Key(const JsonKeyText& key) {
  if (key.written_.empty()) return Key(key.key_);
  char* at = Next(key.written_.size());
  std::memcpy(at, key.written_.data(), key.written_.size());
  Commit(at + key.written_.size());
  after_key_ = true;
}

void JsonWriter::Value(const Json& value) {
  if (levels_.empty()) {
    // A document of one value: as nlohmann writes it.
    Commit(Next(0));
    Serialize(value, 0);
    return;
  }
  switch (value.type()) {
    case Json::value_t::object:
      BeginObject();
      // Nested values recurse through the writer's own methods, so they get the same indentation
      // as values streamed one at a time.
      for (const auto& member : value.items()) {
        Key(member.key());
        Value(member.value());
      }
      End();
      return;
    case Json::value_t::array:
      BeginArray();
      for (const Json& item : value) Value(item);
      End();
      return;
    case Json::value_t::string:
      String(value.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      Bool(value.get<bool>());
      return;
    case Json::value_t::number_integer:
      Number(value.get<int64_t>());
      return;
    case Json::value_t::number_unsigned:
      Unsigned(value.get<uint64_t>());
      return;
    case Json::value_t::null:
      Null();
      return;
    default:
      // A floating-point number: as nlohmann writes it.
      Commit(Next(0));
      Serialize(value, 2 * levels_.size());
      return;
  }
}

void JsonWriter::Number(int64_t value) {
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars cannot run
  // out of room.
  char* at = Next(24);
  Commit(std::to_chars(at, at + 24, value).ptr);
}

void JsonWriter::Unsigned(uint64_t value) {
  char* at = Next(24);
  Commit(std::to_chars(at, at + 24, value).ptr);
}

void JsonWriter::Bool(bool value) {
  const std::string_view word = value ? "true" : "false";
  char* at = Next(word.size());
  std::memcpy(at, word.data(), word.size());
  Commit(at + word.size());
}

void JsonWriter::Null() {
  char* at = Next(4);
  std::memcpy(at, "null", 4);
  Commit(at + 4);
}

void JsonWriter::String(std::string_view utf8) {
  Escaped(Next(2 + 6 * utf8.size()), utf8);
}

void JsonWriter::Hex(std::span<const uint8_t> bytes) {
  char* at = Next(2 + 2 * bytes.size());
  *at++ = '"';
  for (const uint8_t byte : bytes) {
    std::memcpy(at, &kHexPairs[2 * byte], 2);
    at += 2;
  }
  *at++ = '"';
  Commit(at);
}

void JsonWriter::Escaped(char* at, std::string_view text) {
  if (char* end = AppendEscaped(at, text)) {
    Commit(end);
    return;
  }
  // Bytes that are no UTF-8 (a file name): as Json writes them.
  Commit(at);
  Serialize(Json(text), 0);
}

// Calls the library's internal serializer because dump() always starts at indentation 0, while
// this value may stand deeper. It does not go through Next, so the separator must be committed
// beforehand.
void JsonWriter::Serialize(const Json& value, size_t indent) {
  std::string text;
  nlohmann::detail::serializer<Json> serializer(
      nlohmann::detail::output_adapter<char, std::string>(text), ' ', kReplace);
  serializer.dump(value, true, false, 2, static_cast<unsigned>(indent));
  std::memcpy(Room(text.size()), text.data(), text.size());
  used_ += text.size();
}

// Needs an open level, as back() on an empty stack is undefined. An empty object or array closes
// on the same line, as {} or []. The 3 extra bytes are the line break, the bracket and the newline
// that ends the document.
void JsonWriter::End() {
  const Level level = levels_.back();
  levels_.pop_back();
  const size_t indent = 2 * levels_.size();
  char* at = Room(indent + 3);
  if (!level.empty) {
    *at++ = '\n';
    std::memset(at, ' ', indent);
    at += indent;
  }
  *at++ = level.close;
  // Closing the outermost level completes the document, so what is left in the buffer goes out
  // now.
  if (levels_.empty()) {
    *at++ = '\n';
    Commit(at);
    Flush();
    return;
  }
  Commit(at);
}

}  // namespace balvore::inspect
