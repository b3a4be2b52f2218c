#include "inspect/warnings_output.h"

#include <algorithm>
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
  std::stable_sort(
      warnings.begin(), warnings.end(),
      [](const Warning& a, const Warning& b) { return a.line < b.line; });
  for (Warning& warning :
       InstallationWarnings(check, installation, after_run)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

void WarningList::Add(const Warning& warning) {
  if (parts_.empty()) parts_.push_back(std::make_unique<Part>());
  Part& part = *parts_.back();
  part.entries.push_back({part.bytes.size(),
                          static_cast<int32_t>(warning.line.value_or(0)),
                          warning.line.has_value(), warning.code});
  part.bytes.Append(
      std::span(reinterpret_cast<const uint8_t*>(warning.message.data()),
                warning.message.size()));
  ++size_;
}

void WarningList::Append(WarningList&& more) {
  for (std::unique_ptr<Part>& part : more.parts_)
    parts_.push_back(std::move(part));
  size_ += std::exchange(more.size_, 0);
  more.parts_.clear();
}

void WarningList::ForEach(
    const std::function<void(const Warning&)>& each) const {
  Warning warning;
  std::vector<uint8_t> message;
  for (const std::unique_ptr<Part>& part : parts_) {
    const std::vector<Entry>& entries = part->entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      const uint64_t end =
          i + 1 < entries.size() ? entries[i + 1].offset : part->bytes.size();
      message.resize(static_cast<size_t>(end - entry.offset));
      part->bytes.Read(entry.offset, message);
      warning.line =
          entry.has_line ? std::optional<int>(entry.line) : std::nullopt;
      warning.code = entry.code;
      warning.message.assign(message.begin(), message.end());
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

Row WarningRow(const Warning& warning) {
  return {warning.line ? fmt::format("line {}", *warning.line)
                       : std::string("installation"),
          std::string(warning.Name()), Utf8(warning.message)};
}

// Measured in one reading of the warnings and printed in a second.
void PrintWarnings(const WarningList& warnings, Output& output) {
  std::ostream& out = output.out;
  if (warnings.empty()) {
    out << output.style.Paint(Tone::kGood, "No warnings.") << '\n';
    return;
  }
  out << output.style.Paint(Tone::kHeading, "Warnings") << '\n';
  TablePrinter table({"Where", "Code", "Warning"}, {2});
  warnings.ForEach(
      [&table](const Warning& warning) { table.Measure(WarningRow(warning)); });
  table.PrintHeaders(out, output.style);
  warnings.ForEach([&](const Warning& warning) {
    table.Print(out, output.style, WarningRow(warning),
                warning.RunFails() ? Tone::kBad : Tone::kWarning);
  });
}

}  // namespace balvore::inspect
