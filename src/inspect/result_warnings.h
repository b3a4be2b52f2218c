// Warnings about the MAREAS.DAT a run writes: two records of one name or
// short name, names that only their field's length makes equal, two areas
// on one message base, a path longer than its field. They are drawn from
// the records the run's own area import writes and the records it carries
// over, never from a second model of the conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert_areas.h"
#include "inspect/installation_check.h"
#include "inspect/settings_check.h"
#include "inspect/warning_codes.h"
#include "inspect/warnings_output.h"
#include "platform/file_system.h"

namespace balvore::inspect {

// One record of the new MAREAS.DAT, as far as the warnings look at it.
struct ResultRecord {
  int record;  // in the new MAREAS.DAT, from 1
  int area;    // in IMAIL.AR, from 1; 0 for a record carried over
  // As written, code page 437.
  std::string name, short_name, path;
  uint8_t board;
  // What each was made from, before its field cut it; a carried-over record
  // is not made: the same texts.
  std::string name_from, short_name_from, path_from;
  bool name_from_description;  // USEDESCRIPTION
  bool shared_base;            // the path is IMAIL.CF's shared base path
};

// What a run's new MAREAS.DAT begins with: the records it carries over,
// and the number of IMAIL.AR's areas, each of which may become a record
// after them (what the tables of names are sized for).
struct ResultStart {
  std::vector<ResultRecord> kept;
  size_t areas = 0;
};

// Given to Run, holds each record the area import writes against the
// records before it as the run writes it, and passes every decision on to
// `next` when there is one. Of each record it keeps in memory only the
// hashes of its name, short name and message base and its place in a
// temporary file of the records' texts, which it reads back when a later
// record has one of them too.
class ResultRecords : public AreaObserver {
 public:
  // `shared_base_path`: IMAIL.CF's, as its character field holds it.
  ResultRecords(const SettingsCheck& check, std::string shared_base_path,
                AreaObserver* next = nullptr);
  ~ResultRecords() override;
  ResultRecords(const ResultRecords&) = delete;
  ResultRecords& operator=(const ResultRecords&) = delete;

  // The records the run carries over, held before any record it writes
  // (CarriedOverRecords).
  void CarriedOver(const ResultStart& start);
  void Decided(const AreaDecision& decision) override;

  // Whether the area import wrote any record.
  bool wrote() const { return wrote_; }
  // Moves the warnings about the records behind `warnings`, in record
  // order; each names the records and IMAIL areas it is about, and the line
  // of KEEPAREA or USEDESCRIPTION when that line made a record what it is.
  void MoveWarnings(WarningList& warnings);

 private:
  class Finder;
  std::string shared_base_path_;
  bool use_description_;
  AreaObserver* next_;
  std::unique_ptr<Finder> finder_;
  bool wrote_ = false;
};

// IMAIL.CF's shared base path as `settings` name the file, read from `fs`;
// empty when it cannot be read.
std::string SharedBasePath(FileSystem& fs, const ConverterSettings& settings);

// The records a run carries over: the first keep_area_count records of
// MAREAS.DAT (none when `installation` finds it unusable), read from `fs`;
// and the number of areas of IMAIL.AR as `installation` found it.
ResultStart CarriedOverRecords(FileSystem& fs, const SettingsCheck& check,
                               const Installation& installation);

// For check, which does not show the run: the run made on an overlay of its
// own, and the warnings about what it writes added to `warnings`; none when
// it ends before its area import.
void AddResultWarningsOfARun(const SettingsCheck& check,
                             const Installation& installation,
                             const std::string& config,
                             const std::string& argument,
                             WarningList& warnings);

}  // namespace balvore::inspect
