#include "inspect/plan_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "inspect/inspect_error.h"

namespace balvore::inspect {

void NotAPlan(const std::string& file, std::string_view why) {
  throw InspectError(
      kExitBadFile,
      fmt::format("{} is no plan of balvore-inspect preview --json: {}", file,
                  why));
}

namespace {

// Thrown where the document stops being JSON; told as "it is not one JSON
// document".
struct NotJson {};

// The JSON text of the document from a place on, read in large pieces
// straight from the stream's buffer, and checked as it passes: the
// grammar of RFC 8259, well-formed UTF-8 in strings, no number too large
// for a double, an optional byte order mark at the very start, and a NUL
// byte where a token would start taken for the end of the text (the rules
// of the JSON library the rest of balvore-inspect reads with, so that
// every document it takes is taken here). Most of a preview document is
// passed over: that runs over eight bytes at a time where it can.
class Scanner {
 public:
  Scanner(std::istream& in, std::streamoff start, const std::string& file)
      : buffer_(PlanReader::kPiece), base_(start) {
    in.clear();
    source_ = in.rdbuf();
    if (source_ == nullptr || source_->pubseekpos(start, std::ios_base::in) !=
                                  std::streampos(start)) {
      throw InspectError(kExitBadFile, "cannot read " + file);
    }
    at_ = end_ = buffer_.data();
  }

  // The next byte that is no white space, left in place; -1 at the end.
  [[gnu::always_inline]] int Peek() {
    for (;;) {
      const char* p = at_;
      while (p < end_) {
        // Most often a token starts right here.
        const auto c = static_cast<unsigned char>(*p);
        if (c > ' ' || (c != ' ' && c != '\n' && c != '\r' && c != '\t')) {
          at_ = p;
          return c;
        }
        // White space: the spaces of an indentation eight at a time; the
        // first byte that is no space holds the first bit set.
        for (++p; end_ - p >= 8; p += 8) {
          if (const uint64_t others = Word(p) ^ kSpaces) {
            p += FirstFlagged(others);
            break;
          }
        }
      }
      at_ = p;
      if (!Fill()) return -1;
    }
  }

  // Takes the byte Peek showed.
  void Take() { ++at_; }
  // Takes `c` as the next token, else the text is no JSON.
  [[gnu::always_inline]] void Expect(char c) {
    if (Peek() != static_cast<unsigned char>(c)) throw NotJson{};
    Take();
  }
  // Where the byte Peek showed stands in the document.
  std::streamoff Offset() const {
    return base_ + static_cast<std::streamoff>(at_ - buffer_.data());
  }

  // At the start of the text: a byte order mark, passed over.
  void SkipByteOrderMark() {
    if (Look() != 0xef) return;
    Take();
    if (Next() != 0xbb || Next() != 0xbf) throw NotJson{};
  }

  // The value that starts at Peek, checked and passed over.
  void SkipValue();

  // The string that starts at Peek; its text as it stands between the
  // quotes goes to `raw` where one is given. Whether it holds an escape.
  [[gnu::always_inline]] bool String(std::string* raw);
  // The number that starts at Peek, as it stands.
  const std::string& Number();
  // true, false or null, starting at Peek.
  void Literal();

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101;
  static constexpr uint64_t kHighs = 0x8080808080808080;
  static constexpr uint64_t kSpaces = 0x20 * kOnes;

  static uint64_t Word(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  // Of eight bytes, the high bit of each that is not 0. Exact for each
  // byte: no carry passes from one byte to the next.
  static uint64_t NotZero(uint64_t w) {
    return (((w & ~kHighs) + ~kHighs) | w) & kHighs;
  }
  // Of eight bytes, high bits that mark where a run of plain string bytes
  // ends: at a control character, a quote, a backslash or a byte of a
  // multi-byte character. The first byte marked is such a byte.
  static uint64_t Special(uint64_t w) {
    const uint64_t quote = w ^ (0x22 * kOnes);
    const uint64_t backslash = w ^ (0x5c * kOnes);
    if constexpr (std::endian::native == std::endian::little) {
      // A borrow runs only from a byte that is marked rightly into the
      // ones after it, which are not looked at.
      return (((w - 0x20 * kOnes) & ~w) | ((quote - kOnes) & ~quote) |
              ((backslash - kOnes) & ~backslash) | w) &
             kHighs;
    } else {
      // The later bytes come first in the word: no borrow may run.
      const uint64_t control = ~(((w & ~kHighs) + 0x60 * kOnes) | w) & kHighs;
      return control | (~NotZero(quote) & kHighs) |
             (~NotZero(backslash) & kHighs) | (w & kHighs);
    }
  }
  // The place of the first of eight bytes that holds a bit of `flags`.
  static size_t FirstFlagged(uint64_t flags) {
    if constexpr (std::endian::native == std::endian::little) {
      return static_cast<size_t>(std::countr_zero(flags)) / 8;
    } else {
      return static_cast<size_t>(std::countl_zero(flags)) / 8;
    }
  }
  static bool Plain(unsigned char c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
  }
  static bool Digit(int c) { return c >= '0' && c <= '9'; }

  // The next piece, once the window is used up; false at the end.
  bool Fill() {
    base_ += static_cast<std::streamoff>(end_ - buffer_.data());
    const std::streamsize got = source_->sgetn(
        buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    at_ = buffer_.data();
    end_ = at_ + (got > 0 ? got : 0);
    return got > 0;
  }
  // The next byte, taken; -1 at the end.
  int Next() {
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(*at_++);
  }
  // The next byte, left in place; -1 at the end.
  int Look() {
    if (at_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(*at_);
  }
  // After a backslash in a string: the escape, its text to `raw`.
  void Escape(std::string* raw);
  int HexDigits(std::string* raw);
  // A character of more than one byte, from its first byte on, to `raw`.
  void MultiByte(std::string* raw);

  std::streambuf* source_;
  std::vector<char> buffer_;
  const char* at_;
  const char* end_;
  std::streamoff base_;  // where buffer_ starts in the document
  std::string closers_;  // SkipValue's open containers
  std::string number_;
};

void Scanner::SkipValue() {
  closers_.clear();
  for (;;) {
    // A value.
    switch (Peek()) {
      case '{':
        Take();
        if (Peek() == '}') {
          Take();
          break;
        }
        closers_.push_back('}');
        if (Peek() != '"') throw NotJson{};
        String(nullptr);
        Expect(':');
        continue;
      case '[':
        Take();
        if (Peek() == ']') {
          Take();
          break;
        }
        closers_.push_back(']');
        continue;
      case '"':
        String(nullptr);
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        Number();
        break;
      case 't':
      case 'f':
      case 'n':
        Literal();
        break;
      default:
        throw NotJson{};
    }
    // What follows a value: the next one, or the end of containers.
    for (;;) {
      if (closers_.empty()) return;
      const int c = Peek();
      if (c == ',') {
        Take();
        if (closers_.back() == '}') {
          if (Peek() != '"') throw NotJson{};
          String(nullptr);
          Expect(':');
        }
        break;
      }
      if (c != static_cast<unsigned char>(closers_.back())) throw NotJson{};
      Take();
      closers_.pop_back();
    }
  }
}

inline bool Scanner::String(std::string* raw) {
  Take();  // the opening quote
  bool escaped = false;
  for (;;) {
    const char* p = at_;
    bool flagged = false;
    for (; end_ - p >= 8; p += 8) {
      if (const uint64_t special = Special(Word(p))) {
        p += FirstFlagged(special);
        flagged = true;
        break;
      }
    }
    while (!flagged && p < end_ && Plain(static_cast<unsigned char>(*p))) ++p;
    if (raw != nullptr) raw->append(at_, p);
    at_ = p;
    if (p == end_) {
      if (!Fill()) throw NotJson{};
      continue;
    }
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      Take();
      return escaped;
    }
    if (c < 0x20) throw NotJson{};
    if (c == '\\') {
      escaped = true;
      Escape(raw);
    } else {
      MultiByte(raw);
    }
  }
}

int Scanner::HexDigits(std::string* raw) {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = Next();
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      throw NotJson{};
    }
    if (raw != nullptr) raw->push_back(static_cast<char>(c));
    value = value * 16 + digit;
  }
  return value;
}

void Scanner::Escape(std::string* raw) {
  Take();  // the backslash
  const int c = Next();
  if (raw != nullptr) raw->push_back('\\');
  if (c < 0) throw NotJson{};
  if (raw != nullptr) raw->push_back(static_cast<char>(c));
  switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return;
    case 'u':
      break;
    default:
      throw NotJson{};
  }
  const int unit = HexDigits(raw);
  if (unit >= 0xdc00 && unit <= 0xdfff) throw NotJson{};  // a lone second half
  if (unit < 0xd800 || unit > 0xdbff) return;
  // The first half of a surrogate pair: the second must follow.
  if (Next() != '\\' || Next() != 'u') throw NotJson{};
  if (raw != nullptr) raw->append("\\u");
  const int second = HexDigits(raw);
  if (second < 0xdc00 || second > 0xdfff) throw NotJson{};
}

void Scanner::MultiByte(std::string* raw) {
  const int lead = Next();
  // The range of the first continuation byte, and how many follow it.
  int low = 0x80, high = 0xbf, more = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    more = 0;
  } else if (lead == 0xe0) {
    low = 0xa0, more = 1;
  } else if (lead == 0xed) {
    high = 0x9f, more = 1;
  } else if (lead >= 0xe1 && lead <= 0xef) {
    more = 1;
  } else if (lead == 0xf0) {
    low = 0x90, more = 2;
  } else if (lead >= 0xf1 && lead <= 0xf3) {
    more = 2;
  } else if (lead == 0xf4) {
    high = 0x8f, more = 2;
  } else {
    throw NotJson{};
  }
  if (raw != nullptr) raw->push_back(static_cast<char>(lead));
  for (int i = 0; i <= more; ++i) {
    const int c = Next();
    if (c < low || c > high) throw NotJson{};
    if (raw != nullptr) raw->push_back(static_cast<char>(c));
    low = 0x80, high = 0xbf;
  }
}

const std::string& Scanner::Number() {
  number_.clear();
  const auto take = [this] {
    number_.push_back(*at_);
    Take();
  };
  int c = Look();
  if (c == '-') {
    take();
    c = Look();
  }
  if (c == '0') {
    take();
    c = Look();
  } else if (c >= '1' && c <= '9') {
    while (Digit(c)) {
      take();
      c = Look();
    }
  } else {
    throw NotJson{};
  }
  bool whole = true;
  if (c == '.') {
    take();
    c = Look();
    if (!Digit(c)) throw NotJson{};
    while (Digit(c)) {
      take();
      c = Look();
    }
    whole = false;
  }
  if (c == 'e' || c == 'E') {
    take();
    c = Look();
    if (c == '+' || c == '-') {
      take();
      c = Look();
    }
    if (!Digit(c)) throw NotJson{};
    while (Digit(c)) {
      take();
      c = Look();
    }
    whole = false;
  }
  // A whole number of up to 19 digits is an integer; any other is read as
  // a double, which must not overflow.
  if (!whole || number_.size() > 19) {
    if (!std::isfinite(std::strtod(number_.c_str(), nullptr))) throw NotJson{};
  }
  return number_;
}

void Scanner::Literal() {
  const char* word = Peek() == 't' ? "true" : Peek() == 'f' ? "false" : "null";
  for (const char* c = word; *c != '\0'; ++c) {
    if (Next() != static_cast<unsigned char>(*c)) throw NotJson{};
  }
}

// One JSON value built from the reader's events.
class Tree {
 public:
  bool empty() const { return stack_.empty(); }

  // The next value: the root, an array's next item or the member of the
  // key given last. A container stays open for what follows until Close.
  void Add(Json value, bool container) {
    Json* slot = &root_;
    if (!stack_.empty()) {
      Json& parent = *stack_.back();
      if (parent.is_array()) {
        parent.push_back(std::move(value));
        slot = &parent.back();
      } else {
        slot = &parent[key_];
        *slot = std::move(value);
      }
    } else {
      root_ = std::move(value);
    }
    if (container) stack_.push_back(slot);
  }

  // The key of the next member of the open object; false when it has one
  // of that name already.
  bool Key(std::string key) {
    if (stack_.back()->contains(key)) return false;
    key_ = std::move(key);
    return true;
  }

  void Close() { stack_.pop_back(); }

  Json Take() { return std::move(root_); }

 private:
  Json root_;
  std::vector<Json*> stack_;  // the open containers, innermost last
  std::string key_;
};

// Reads the plan out of the document. Values outside the plan, and in the
// second reading all but the wanted records, are passed over by the
// scanner without being built.
class PlanEvents {
 public:
  // `whole`: the first reading, of the document (the plan built, every
  // record checked, where each output's records start noted); else the
  // second, of the records of output `wanted`, from their "[".
  PlanEvents(Scanner& scanner, const std::string& file, bool whole,
             size_t wanted, const PlanReader::RecordTaker& take)
      : scanner_(scanner),
        file_(file),
        whole_(whole),
        wanted_(wanted),
        take_(take) {}

  // Reads the value that starts here; in the second reading, stops once
  // the wanted records are read.
  void Read();

  bool has_plan() const { return plan_is_object_; }
  size_t taken() const { return taken_; }
  const std::vector<std::streamoff>& records_at() const { return records_at_; }
  Json TakePlan() { return plan_.Take(); }
  // The member "schema", when the document has one.
  std::optional<Json> TakeSchema() {
    return schema_seen_ ? std::optional<Json>(schema_.Take()) : std::nullopt;
  }

 private:
  // What a container or value is, by where it stands.
  enum class Kind {
    kTop,      // the document
    kSchema,   // its member "schema", or inside it
    kPlan,     // its member "plan"
    kOutputs,  // the plan's "outputs"
    kOutput,   // an item of "outputs"
    kRecords,  // an output's "records"
    kInPlan,   // anything else inside the plan
    kRecord,   // an item of "records", or inside one
    kSkipped,  // not read
  };
  struct Frame {
    Kind kind = Kind::kSkipped;
    bool object = false;
    std::string key;    // of the member that comes next, in an object
    size_t items = 0;   // values so far
    size_t output = 0;  // kOutput, kRecords, kRecord: the output's place
    size_t record = 0;  // kRecord: the record's place
  };

  Kind KindOf(bool object, bool array) const;
  // A value begins in the innermost container: counted there; the frame
  // it would have.
  Frame Begin(Kind kind, bool object);
  // A scalar as the JSON library makes it of its text.
  Json Scalar();
  void Add(const Frame& frame, Json value, bool container);
  void Key();
  // A container ends; false to stop reading.
  bool Close();
  // A record item is whole: to the taker.
  void Taken(const Frame& frame);

  Scanner& scanner_;
  const std::string& file_;
  const bool whole_;
  const size_t wanted_;
  const PlanReader::RecordTaker& take_;
  std::vector<Frame> frames_;  // the open containers read, innermost last
  Tree plan_, record_, schema_;
  bool plan_seen_ = false, plan_is_object_ = false, schema_seen_ = false;
  size_t taken_ = 0;
  std::vector<std::streamoff> records_at_;
  std::string text_;
};

PlanEvents::Kind PlanEvents::KindOf(bool object, bool array) const {
  if (frames_.empty()) {
    if (!whole_) return array ? Kind::kRecords : Kind::kSkipped;
    return object ? Kind::kTop : Kind::kSkipped;
  }
  const Frame& parent = frames_.back();
  Kind kind = Kind::kSkipped;
  switch (parent.kind) {
    case Kind::kTop:
      if (parent.key == "schema") {
        kind = Kind::kSchema;
      } else if (parent.key == "plan" && object) {
        kind = Kind::kPlan;
      }
      break;
    case Kind::kSchema:
      kind = Kind::kSchema;
      break;
    case Kind::kPlan:
      kind = parent.key == "outputs" && array ? Kind::kOutputs : Kind::kInPlan;
      break;
    case Kind::kOutputs:
      kind = object ? Kind::kOutput : Kind::kInPlan;
      break;
    case Kind::kOutput:
      kind = parent.key == "records" && array ? Kind::kRecords : Kind::kInPlan;
      break;
    case Kind::kRecords:
    case Kind::kRecord:
      kind = Kind::kRecord;
      break;
    case Kind::kInPlan:
      kind = Kind::kInPlan;
      break;
    case Kind::kSkipped:
      break;
  }
  // The second reading reads the wanted records only.
  if (!whole_ && kind != Kind::kRecord) kind = Kind::kSkipped;
  return kind;
}

PlanEvents::Frame PlanEvents::Begin(Kind kind, bool object) {
  Frame frame;
  frame.kind = kind;
  frame.object = object;
  if (frames_.empty()) {
    frame.output = wanted_;
    return frame;
  }
  Frame& parent = frames_.back();
  if (parent.kind == Kind::kTop && parent.key == "plan") {
    if (plan_seen_) NotAPlan(file_, "it holds \"plan\" twice");
    plan_seen_ = true;
  }
  frame.output = parent.kind == Kind::kOutputs ? parent.items : parent.output;
  frame.record = parent.kind == Kind::kRecords ? parent.items : parent.record;
  ++parent.items;
  return frame;
}

Json PlanEvents::Scalar() {
  const int c = scanner_.Peek();
  if (c == '"') {
    text_.clear();
    if (!scanner_.String(&text_)) return Json(text_);
    // Escapes are rare: the library decodes them.
    return Json::parse("\"" + text_ + "\"");
  }
  if (c == 't' || c == 'f' || c == 'n') {
    scanner_.Literal();
    return c == 't' ? Json(true) : c == 'f' ? Json(false) : Json(nullptr);
  }
  const std::string& number = scanner_.Number();
  const bool negative = number[0] == '-';
  const size_t digits = number.size() - negative;
  if (digits <= 18 && number.find_first_of(".eE") == std::string::npos) {
    uint64_t value = 0;
    for (size_t i = negative; i < number.size(); ++i)
      value = value * 10 + static_cast<uint64_t>(number[i] - '0');
    return negative ? Json(-static_cast<int64_t>(value)) : Json(value);
  }
  return Json::parse(number);
}

void PlanEvents::Add(const Frame& frame, Json value, bool container) {
  switch (frame.kind) {
    case Kind::kSchema:
      schema_seen_ = true;
      schema_.Add(std::move(value), container);
      break;
    case Kind::kRecord: {
      const bool root = record_.empty();
      record_.Add(std::move(value), container);
      if (root && !container) Taken(frame);
      break;
    }
    case Kind::kTop:
    case Kind::kSkipped:
      break;
    case Kind::kPlan:
    case Kind::kOutputs:
    case Kind::kOutput:
    case Kind::kRecords:
    case Kind::kInPlan:
      // "records" stays an empty array in the plan; its items go to the
      // taker.
      if (whole_) plan_.Add(std::move(value), container);
      break;
  }
}

void PlanEvents::Key() {
  if (scanner_.Peek() != '"') throw NotJson{};
  std::string key;
  if (scanner_.String(&key))
    key = Json::parse("\"" + key + "\"").get<std::string>();
  Frame& frame = frames_.back();
  Tree* tree = frame.kind == Kind::kRecord           ? &record_
               : frame.kind == Kind::kSchema         ? &schema_
               : frame.kind == Kind::kTop || !whole_ ? nullptr
                                                     : &plan_;
  if (tree != nullptr && !tree->Key(key)) {
    NotAPlan(file_, fmt::format("an object holds \"{}\" twice", key));
  }
  frame.key = std::move(key);
  scanner_.Expect(':');
}

void PlanEvents::Read() {
  for (;;) {
    // A value.
    const int c = scanner_.Peek();
    const bool object = c == '{', array = c == '[';
    const Kind kind = KindOf(object, array);
    if (object || array) {
      const std::streamoff at = scanner_.Offset();
      Frame frame = Begin(kind, object);
      if (kind == Kind::kSkipped) {
        scanner_.SkipValue();
        if (frames_.empty()) return;
      } else {
        if (kind == Kind::kPlan) plan_is_object_ = true;
        if (kind == Kind::kRecords && whole_) {
          if (records_at_.size() <= frame.output)
            records_at_.resize(frame.output + 1, -1);
          records_at_[frame.output] = at;
        }
        Add(frame, object ? Json::object() : Json::array(), true);
        frames_.push_back(std::move(frame));
        scanner_.Take();
        if (scanner_.Peek() == (object ? '}' : ']')) {
          scanner_.Take();
          if (!Close()) return;
        } else if (object) {
          Key();
          continue;
        } else {
          continue;
        }
      }
    } else if (kind == Kind::kSkipped) {
      scanner_.SkipValue();
      Begin(kind, false);
      if (frames_.empty()) return;
    } else {
      Json value = Scalar();
      const Frame frame = Begin(kind, false);
      Add(frame, std::move(value), false);
    }
    // What follows a value: the next one, or the end of containers.
    for (;;) {
      if (frames_.empty()) return;
      const int next = scanner_.Peek();
      if (next == ',') {
        scanner_.Take();
        if (frames_.back().object) Key();
        break;
      }
      if (next != (frames_.back().object ? '}' : ']')) throw NotJson{};
      scanner_.Take();
      if (!Close()) return;
    }
  }
}

bool PlanEvents::Close() {
  const Frame frame = std::move(frames_.back());
  frames_.pop_back();
  switch (frame.kind) {
    case Kind::kSchema:
      schema_.Close();
      return true;
    case Kind::kRecord:
      record_.Close();
      if (record_.empty()) Taken(frame);
      return true;
    case Kind::kRecords:
      if (whole_) plan_.Close();
      // The records wanted have all been read: the rest need not be.
      return whole_;
    case Kind::kPlan:
    case Kind::kOutputs:
    case Kind::kOutput:
    case Kind::kInPlan:
      if (whole_) plan_.Close();
      return true;
    case Kind::kTop:
    case Kind::kSkipped:
      break;
  }
  return true;
}

void PlanEvents::Taken(const Frame& frame) {
  ++taken_;
  take_(frame.output, frame.record, record_.Take());
}

}  // namespace

Json PlanReader::Read(const RecordTaker& check) {
  Scanner scanner(plan_, 0, file_);
  PlanEvents events(scanner, file_, true, 0, check);
  try {
    scanner.SkipByteOrderMark();
    events.Read();
    // Nothing but white space may follow the document.
    const int after = scanner.Peek();
    if (after != -1 && after != 0) throw NotJson{};
  } catch (const NotJson&) {
    NotAPlan(file_, "it is not one JSON document");
  }
  // A plan of another shape of document would be misread.
  if (const std::optional<Json> schema = events.TakeSchema();
      schema && *schema != kJsonSchema) {
    NotAPlan(file_,
             fmt::format(
                 "it is of schema {}, and this balvore-inspect reads schema {}",
                 schema->dump(), kJsonSchema));
  }
  if (!events.has_plan()) NotAPlan(file_, "it has no member \"plan\"");
  records_at_ = events.records_at();
  return events.TakePlan();
}

size_t PlanReader::ForEachRecord(size_t output, const RecordTaker& take) {
  if (output >= records_at_.size() || records_at_[output] < 0)
    throw InspectError(kExitBadFile, "cannot read " + file_ + " again");
  Scanner scanner(plan_, records_at_[output], file_);
  if (scanner.Peek() != '[') {
    throw InspectError(kExitBadFile, file_ + " changed while verify read it");
  }
  PlanEvents events(scanner, file_, false, output, take);
  try {
    events.Read();
  } catch (const NotJson&) {
    NotAPlan(file_, "it is not one JSON document");
  }
  return events.taken();
}

}  // namespace balvore::inspect
