// verify on an arbitrary plan and arbitrary files: it never crashes, ends
// with 0, 1 or 3, refuses a plan it cannot read with one line and nothing
// else, and ends with 0 only when the files agree with the plan as a JSON
// reader of its own sees it: each output byte for byte, each file the run
// kept the old one as, each input by its digest.
//
// The input is a sequence of chunks, each an id byte, a length (two bytes,
// little-endian, cut to what is there) and that many bytes. Id mod 10:
//   0       the plan
//   1 to 9  BALVORE.CFG, IM\IMAIL.CF, IM\IMAIL.AR, MA\MAREAS.DAT,
//           MA\MAREAS.BAK, MA\MAREAS.ORG, CF\CONFIG.DAT, CF\CONFIG.BAK,
//           CF\CONFIG.ORG
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/inspect_support.h"
#include "fuzz/invariant.h"
#include "inspect/json_output.h"
#include "inspect/plan.h"
#include "inspect/run_output.h"
#include "inspect/sha256.h"
#include "inspect/verify_command.h"
#include "support/memory_file_system.h"

namespace balvore::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;
using inspect::Json;

constexpr const char* kNames[] = {
    "BALVORE.CFG",    "IM\\IMAIL.CF",   "IM\\IMAIL.AR",
    "MA\\MAREAS.DAT", "MA\\MAREAS.BAK", "MA\\MAREAS.ORG",
    "CF\\CONFIG.DAT", "CF\\CONFIG.BAK", "CF\\CONFIG.ORG"};

struct Case {
  std::string plan;
  std::optional<Bytes> files[std::size(kNames)];
};

Case Decode(std::span<const uint8_t> data) {
  Case c;
  while (data.size() >= 3) {
    const size_t id = data[0] % 10;
    const size_t length =
        std::min<size_t>(data[1] | (data[2] << 8), data.size() - 3);
    const std::span<const uint8_t> bytes = data.subspan(3, length);
    data = data.subspan(3 + length);
    if (id == 0) {
      c.plan.assign(bytes.begin(), bytes.end());
    } else {
      c.files[id - 1] = Bytes(bytes.begin(), bytes.end());
    }
  }
  return c;
}

// The file `name` (a plan's UTF-8 name) of `fs`; nothing when it is not
// there.
std::optional<Bytes> FileOf(test::MemoryFileSystem& fs, const Json& name) {
  if (!name.is_string()) return std::nullopt;
  const std::optional<std::string> dos =
      inspect::Cp437Name(name.get<std::string>());
  if (!dos) return std::nullopt;
  EntryKind kind = EntryKind::kMissing;
  if (fs.Probe(*dos, kind) ||
      (kind != EntryKind::kWritableFile && kind != EntryKind::kReadOnlyFile)) {
    return std::nullopt;
  }
  return fs.Read(*dos);
}

bool SameDigest(const std::optional<Bytes>& file, const Json& item) {
  if (!file) return item.value("sha256", Json()).is_null();
  return item.value("sha256", Json()) == inspect::Sha256Hex(*file) &&
         item.value("size", Json()) == file->size();
}

Bytes Hex(const Json& text) {
  Bytes bytes;
  Require(text.is_string() && inspect::FromHex(text.get<std::string>(), bytes),
          "a plan verify agrees with holds hexadecimal bytes");
  return bytes;
}

// Everything an exit code 0 claims, seen by a reader of its own.
void RequireAgreement(const std::string& text, test::MemoryFileSystem& fs) {
  const Json document = Json::parse(text, nullptr, false);
  Require(document.is_object() && document.contains("plan"),
          "a plan verify agrees with is JSON and has a plan");
  Require(
      document.value("schema", inspect::kJsonSchema) == inspect::kJsonSchema,
      "verify agrees only with a plan of its own schema");
  const Json& plan = document["plan"];
  Require(plan.value("exit_code", Json()) == 0,
          "verify agrees only with a run that ends with 0");
  const Json& inputs = plan.at("inputs");
  for (const Json& input : inputs) {
    const std::string role = input.at("role");
    if (role == inspect::kRoleMareasDat || role == inspect::kRoleConfigDat)
      continue;
    Require(SameDigest(FileOf(fs, input.at("name")), input),
            "every input is as planned");
  }
  for (const Json& output : plan.at("outputs")) {
    const std::optional<Bytes> found = FileOf(fs, output.at("name"));
    Require(found.has_value(), "every output is there");
    Bytes planned;
    if (output.at("role") == inspect::kRoleConfigDat) {
      planned = Hex(output.at("bytes"));
    } else {
      for (const Json& record : output.at("records")) {
        const Bytes bytes = Hex(record.at("bytes"));
        planned.insert(planned.end(), bytes.begin(), bytes.end());
      }
    }
    Require(*found == planned, "every output holds the planned bytes");
    const Json* old = nullptr;
    for (const Json& input : inputs) {
      if (input.at("role") == output.at("role")) old = &input;
    }
    for (const Json& kept : output.at("kept_as")) {
      const std::optional<Bytes> file = FileOf(fs, kept);
      Require(file && old != nullptr && SameDigest(file, *old),
              "every file kept holds the old one");
    }
  }
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  const Case c = Decode({data, size});
  test::MemoryFileSystem fs;
  for (const char* directory : {"IM", "MA", "CF"}) fs.MakeDirectory(directory);
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (c.files[i]) fs.Write(kNames[i], *c.files[i]);
  }
  const InspectRun run = RunCommand(
      [&](inspect::Output& output) {
        std::istringstream plan(c.plan);
        return inspect::Verify(plan, "plan.json", fs, output);
      },
      false);
  // The plan reader checks the text itself: it must take exactly the JSON
  // that the JSON library takes. (A key may hold any words, so the message
  // is told by its end.)
  const bool json = Json::accept(c.plan);
  const bool told_no_json =
      run.err.ends_with("preview --json: it is not one JSON document\n");
  Require(json || run.exit_code == 3, "a plan that is no JSON is refused");
  Require(json || told_no_json || run.err.ends_with(" twice\n"),
          "a plan that is no JSON is told as such, or a member twice before "
          "the fault");
  Require(!json || !told_no_json, "a JSON document is not told to be none");
  switch (run.exit_code) {
    case 0:
      Require(run.err.empty(), "an agreement says nothing on standard error");
      Require(run.out.ends_with("All agree: the run did what the plan said.\n"),
              "an agreement says so");
      RequireAgreement(c.plan, fs);
      break;
    case 1:
      Require(run.err.empty(), "a difference says nothing on standard error");
      Require(run.out.ends_with(" from the plan.\n"),
              "the differences are counted");
      break;
    case 3:
      RequireOneMessage(run);
      break;
    default:
      Require(false, "verify ends with 0, 1 or 3");
  }
  Require(FitForTerminal(run.out, "\n", false),
          "the output is fit for a terminal");
  return 0;
}
