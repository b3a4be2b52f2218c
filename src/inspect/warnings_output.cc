#include "inspect/warnings_output.h"

#include <algorithm>
#include <string>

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
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  for (Warning& warning : InstallationWarnings(check, installation, after_run)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

Json WarningsJson(const std::vector<Warning>& warnings) {
  Json list = Json::array();
  for (const Warning& warning : warnings) {
    list.push_back({{"line", warning.line ? Json(*warning.line) : Json(nullptr)},
                    {"code", warning.Name()},
                    {"fails_run", warning.RunFails()},
                    {"message", Utf8(warning.message)}});
  }
  return list;
}

void PrintWarnings(const std::vector<Warning>& warnings, Output& output) {
  std::ostream& out = output.out;
  if (warnings.empty()) {
    out << output.style.Paint(Tone::kGood, "No warnings.") << '\n';
    return;
  }
  out << output.style.Paint(Tone::kHeading, "Warnings") << '\n';
  std::vector<Row> rows;
  std::vector<Tone> tones;
  for (const Warning& warning : warnings) {
    rows.push_back({warning.line ? fmt::format("line {}", *warning.line)
                                 : std::string("installation"),
                    std::string(warning.Name()), Utf8(warning.message)});
    tones.push_back(warning.RunFails() ? Tone::kBad : Tone::kWarning);
  }
  PrintTable(out, output.style, {"Where", "Code", "Warning"}, rows, tones, {2});
}

}  // namespace balvore::inspect
