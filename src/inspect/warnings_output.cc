/*
 * Puts the warnings of a check into one order, keeps them in a compact list and writes that list
 * as JSON or as a table. WarningList packs each warning into bytes as it is added, and ForEach
 * unpacks them in the same order for both writers. Beside the bytes the list keeps a summary
 * (count, least and greatest line, codes seen), which lets the table be measured without reading
 * every warning. Add and Append must therefore keep bytes and summary in step.
 */
#include "inspect/warnings_output.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "inspect/table_output.h"

namespace balvore::inspect {

std::vector<Warning> AllWarnings(const SettingsCheck& check,
                                 const Installation& installation,
                                 FileSystem& fs,
                                 const OverlayFileSystem* after_run) {
  std::vector<Warning> warnings = check.warnings;
  for (Warning& warning : ExcludedAreaWarnings(check, fs)) {
    warnings.push_back(std::move(warning));
  }
  // Stable, so that on one line the check's own warnings stay before those about excluded areas.
  // An empty line compares less than any number, so warnings without one come first here.
  std::stable_sort(
      warnings.begin(), warnings.end(),
      [](const Warning& a, const Warning& b) { return a.line < b.line; });
  // Added after the sort so that they stay at the end; sorted with the others, those without a
  // line would move to the front.
  for (Warning& warning :
       InstallationWarnings(check, installation, after_run)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

namespace {

// A warning's head in the list, before its message: the code, whether it
// has a line, the line and the message's length, little-endian.
constexpr size_t kHeadSize = 10;

// Lowest byte first: 300 is stored as 44, 1, 0, 0.
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

void WarningList::Add(const Warning& warning) {
  // New warnings go to the last part. After an Append that is the last part taken over, so the
  // order still holds.
  if (parts_.empty()) parts_.push_back(std::make_unique<Part>());
  SpilledBytes& bytes = parts_.back()->bytes;
  std::array<uint8_t, kHeadSize> head{};
  head[0] = static_cast<uint8_t>(warning.code);
  head[1] = warning.line.has_value() ? 1 : 0;
  Put32(&head[2], static_cast<uint32_t>(warning.line.value_or(0)));
  Put32(&head[6], static_cast<uint32_t>(warning.message.size()));
  bytes.Append(head);
  bytes.Append(
      std::span(reinterpret_cast<const uint8_t*>(warning.message.data()),
                warning.message.size()));
  ++size_;
  if (warning.line) {
    // value_or makes the first line seen both the least and the greatest.
    least_line_ = std::min(least_line_.value_or(*warning.line), *warning.line);
    most_line_ = std::max(most_line_.value_or(*warning.line), *warning.line);
  } else {
    any_without_line_ = true;
  }
  codes_.set(static_cast<uint8_t>(warning.code));
}

// Takes over the parts without copying their bytes and leaves `more` empty, its summary reset too,
// so it can be filled again.
void WarningList::Append(WarningList&& more) {
  for (std::unique_ptr<Part>& part : more.parts_)
    parts_.push_back(std::move(part));
  size_ += std::exchange(more.size_, 0);
  // The moved pointers are null now, and ForEach would follow them.
  more.parts_.clear();
  // Both bounds go through both comparisons: 6 to 7 joined with 4 to 9 gives 4 to 9. An empty list
  // has no bounds and changes nothing.
  for (const std::optional<int> line : {more.least_line_, more.most_line_}) {
    if (!line) continue;
    least_line_ = std::min(least_line_.value_or(*line), *line);
    most_line_ = std::max(most_line_.value_or(*line), *line);
  }
  any_without_line_ |= std::exchange(more.any_without_line_, false);
  codes_ |= more.codes_;
  more.codes_.reset();
  more.least_line_.reset();
  more.most_line_.reset();
}

void WarningList::ForEach(
    const std::function<void(const Warning&)>& each) const {
  // One object is refilled for each warning, so the callback must copy what it wants to keep after
  // it returns.
  Warning warning;
  std::array<uint8_t, kHeadSize> head;
  for (const std::unique_ptr<Part>& part : parts_) {
    SpilledBytes& bytes = part->bytes;
    for (uint64_t at = 0; at < bytes.size();) {
      bytes.Read(at, head);
      warning.code = static_cast<WarningCode>(head[0]);
      warning.line =
          head[1] != 0
              ? std::optional<int>(static_cast<int32_t>(Get32(&head[2])))
              : std::nullopt;
      // The size must be set before the read, as the span takes its length from it.
      warning.message.resize(Get32(&head[6]));
      bytes.Read(at + kHeadSize,
                 std::span(reinterpret_cast<uint8_t*>(warning.message.data()),
                           warning.message.size()));
      // A message of 5 characters takes 15 bytes, so the next head begins 15 further on.
      at += kHeadSize + warning.message.size();
      each(warning);
    }
  }
}

void WriteWarningsJson(JsonWriter& json, const WarningList& warnings) {
  json.BeginArray();
  warnings.ForEach([&json](const Warning& warning) {
    json.BeginObject();
    json.Key("line");
    if (warning.line) {
      json.Number(*warning.line);
    } else {
      // The key is written even without a line, with null as its value.
      json.Value(nullptr);
    }
    json.Key("code");
    json.String(warning.Name());
    json.Key("fails_run");
    json.Bool(warning.RunFails());
    json.Key("message");
    json.String(Utf8(warning.message));
    json.End();
  });
  json.End();
}

// Used both to measure and to print the first column, so that the widths agree.
std::string WhereText(std::optional<int> line) {
  return line ? fmt::format("line {}", *line) : std::string("installation");
}

// The first two columns are measured from what the list knows of its
// warnings, the messages only when the style's width may narrow the
// table; so each warning is formatted once where the width sets no limit.
void PrintWarnings(const WarningList& warnings, Output& output) {
  std::ostream& out = output.out;
  if (warnings.empty()) {
    out << output.style.Paint(Tone::kGood, "No warnings.") << '\n';
    return;
  }
  out << output.style.Paint(Tone::kHeading, "Warnings") << '\n';
  TablePrinter table({"Where", "Code", "Warning"}, {2});
  for (const std::optional<int> line :
       {warnings.least_line(), warnings.most_line()}) {
    if (line) table.Measure({WhereText(line), "", ""});
  }
  if (warnings.any_without_line())
    table.Measure({WhereText(std::nullopt), "", ""});
  for (size_t code = 0; code < warnings.codes().size(); ++code) {
    if (!warnings.codes()[code]) continue;
    // Made only to look up the name; each code present is measured once, however many warnings
    // have it.
    const Warning head{std::nullopt, static_cast<WarningCode>(code), ""};
    table.Measure({"", std::string(head.Name()), ""});
  }
  if (output.style.width()) {
    warnings.ForEach([&table](const Warning& warning) {
      table.Measure({"", "", Utf8(warning.message)});
    });
  }
  table.PrintHeaders(out, output.style);
  warnings.ForEach([&](const Warning& warning) {
    // The cells are views, so the texts built here need names that live until Print returns.
    const std::string where = WhereText(warning.line);
    const std::string message = Utf8(warning.message);
    const std::string_view cells[] = {where, warning.Name(), message};
    table.Print(out, output.style, cells,
                warning.RunFails() ? Tone::kBad : Tone::kWarning);
  });
}

}  // namespace balvore::inspect
