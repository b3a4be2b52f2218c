#include "inspect/plan_reader.h"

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

// One JSON value built from the parser's events.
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

// The parser's events, for both readings of the plan. Values outside the
// plan, and in the second reading all but the wanted records, are passed
// over: a container there only counts its depth.
class PlanEvents {
 public:
  // `whole`: the first reading (the plan built, every record checked);
  // else the records of output `wanted` only.
  // The second reading starts at the plan: its first value is the plan.
  PlanEvents(std::istream& plan, const std::string& file, bool whole,
             size_t wanted, const PlanReader::RecordTaker& take)
      : stream_(plan),
        file_(file),
        whole_(whole),
        wanted_(wanted),
        take_(take) {}

  bool null() { return Scalar(nullptr); }
  bool boolean(bool value) { return Scalar(value); }
  bool number_integer(Json::number_integer_t value) { return Scalar(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Scalar(value); }
  bool number_float(Json::number_float_t value, const std::string&) {
    return Scalar(value);
  }
  bool string(std::string& value) { return Scalar(std::move(value)); }
  bool binary(Json::binary_t&) { return true; }  // JSON text has none
  bool start_object(size_t) { return Open(true); }
  bool start_array(size_t) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& key);
  bool parse_error(size_t, const std::string&,
                   const nlohmann::detail::exception&) {
    broken_ = true;
    return false;
  }

  bool broken() const { return broken_; }
  bool has_plan() const { return plan_is_object_; }
  size_t taken() const { return taken_; }
  // Where the plan's object starts in the document; -1 where the stream
  // cannot tell.
  std::streamoff plan_start() const { return plan_start_; }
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
    std::string key;    // of the member that comes next, in an object
    size_t items = 0;   // values so far
    size_t output = 0;  // kOutput, kRecords, kRecord: the output's place
    size_t record = 0;  // kRecord: the record's place
  };

  Kind KindOf(const Frame* parent, bool object, bool array) const;
  // Starts a value; false to stop reading.
  bool Start(Json value, bool object, bool array);
  bool Scalar(Json value) { return Start(std::move(value), false, false); }
  bool Open(bool object) {
    return Start(object ? Json::object() : Json::array(), object, !object);
  }
  bool Close();
  // A record item is whole: to the taker.
  void Taken(const Frame& frame);

  std::istream& stream_;
  const std::string& file_;
  const bool whole_;
  const size_t wanted_;
  const PlanReader::RecordTaker& take_;
  std::vector<Frame> frames_;  // the open containers read, innermost last
  size_t skipped_ = 0;         // the depth inside a container not read
  Tree plan_, record_, schema_;
  bool plan_seen_ = false, plan_is_object_ = false, schema_seen_ = false,
       broken_ = false;
  size_t taken_ = 0;
  std::streamoff plan_start_ = -1;
};

PlanEvents::Kind PlanEvents::KindOf(const Frame* parent, bool object,
                                    bool array) const {
  if (parent == nullptr) {
    if (!object) return Kind::kSkipped;
    return whole_ ? Kind::kTop : Kind::kPlan;
  }
  switch (parent->kind) {
    case Kind::kTop:
      if (parent->key == "schema" && whole_) return Kind::kSchema;
      return parent->key == "plan" && object ? Kind::kPlan : Kind::kSkipped;
    case Kind::kSchema:
      return Kind::kSchema;
    case Kind::kPlan:
      return parent->key == "outputs" && array ? Kind::kOutputs : Kind::kInPlan;
    case Kind::kOutputs:
      return object ? Kind::kOutput : Kind::kInPlan;
    case Kind::kOutput:
      return parent->key == "records" && array ? Kind::kRecords : Kind::kInPlan;
    case Kind::kRecords:
    case Kind::kRecord:
      return Kind::kRecord;
    case Kind::kInPlan:
      return Kind::kInPlan;
    case Kind::kSkipped:
      break;
  }
  return Kind::kSkipped;
}

bool PlanEvents::Start(Json value, bool object, bool array) {
  const bool container = object || array;
  if (skipped_ > 0) {
    skipped_ += container;
    return true;
  }
  Frame* parent = frames_.empty() ? nullptr : &frames_.back();
  if (parent != nullptr && parent->kind == Kind::kTop &&
      parent->key == "plan") {
    if (plan_seen_) NotAPlan(file_, "it holds \"plan\" twice");
    plan_seen_ = true;
  }
  Frame frame;
  frame.kind = KindOf(parent, object, array);
  if (parent != nullptr) {
    frame.output =
        parent->kind == Kind::kOutputs ? parent->items : parent->output;
    frame.record =
        parent->kind == Kind::kRecords ? parent->items : parent->record;
    ++parent->items;
  }
  // The second reading reads the wanted records and what leads to them.
  if (!whole_ && (frame.kind == Kind::kInPlan ||
                  (frame.kind == Kind::kRecord && frame.output != wanted_))) {
    frame.kind = Kind::kSkipped;
  }
  const Kind kind = frame.kind;
  if (kind == Kind::kSkipped) {
    skipped_ += container;
    return true;
  }
  if (kind == Kind::kPlan) {
    plan_is_object_ = true;
    // The parser has read the plan's "{" and nothing after it.
    const std::streamoff after = stream_.tellg();
    if (after > 0) plan_start_ = after - 1;
  }
  if (kind == Kind::kSchema) {
    schema_seen_ = true;
    schema_.Add(std::move(value), container);
  } else if (kind == Kind::kRecord) {
    const bool root = record_.empty();
    record_.Add(std::move(value), container);
    if (root && !container) Taken(frame);
  } else if (kind != Kind::kTop && whole_) {
    // "records" stays an empty array in the plan; its items go to the taker.
    plan_.Add(std::move(value), container);
  }
  if (container) frames_.push_back(std::move(frame));
  return true;
}

bool PlanEvents::key(std::string& key) {
  if (skipped_ > 0) return true;
  Frame& frame = frames_.back();
  const bool in_plan = frame.kind != Kind::kTop;
  Tree* tree = frame.kind == Kind::kRecord   ? &record_
               : frame.kind == Kind::kSchema ? &schema_
               : whole_ && in_plan           ? &plan_
                                             : nullptr;
  if (tree != nullptr && !tree->Key(key)) {
    NotAPlan(file_, fmt::format("an object holds \"{}\" twice", key));
  }
  frame.key = std::move(key);
  return true;
}

bool PlanEvents::Close() {
  if (skipped_ > 0) {
    --skipped_;
    return true;
  }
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
      return whole_ || frame.output != wanted_;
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

// Reads the document from `start` through `events`: all of it, or only
// the value there.
void Parse(std::istream& plan, std::streamoff start, bool all,
           const std::string& file, PlanEvents& events) {
  plan.clear();
  if (!plan.seekg(start))
    throw InspectError(kExitBadFile, "cannot read " + file);
  Json::sax_parse(plan, &events, nlohmann::json::input_format_t::json, all);
  if (events.broken()) NotAPlan(file, "it is not one JSON document");
}

}  // namespace

Json PlanReader::Read(const RecordTaker& check) {
  PlanEvents events(plan_, file_, true, 0, check);
  Parse(plan_, 0, true, file_, events);
  // A plan of another shape of document would be misread.
  if (const std::optional<Json> schema = events.TakeSchema();
      schema && *schema != kJsonSchema) {
    NotAPlan(file_,
             fmt::format(
                 "it is of schema {}, and this balvore-inspect reads schema {}",
                 schema->dump(), kJsonSchema));
  }
  if (!events.has_plan()) NotAPlan(file_, "it has no member \"plan\"");
  plan_start_ = events.plan_start();
  return events.TakePlan();
}

size_t PlanReader::ForEachRecord(size_t output, const RecordTaker& take) {
  if (plan_start_ < 0)
    throw InspectError(kExitBadFile, "cannot read " + file_ + " again");
  PlanEvents events(plan_, file_, false, output, take);
  Parse(plan_, plan_start_, false, file_, events);
  return events.taken();
}

}  // namespace balvore::inspect
