// ConvertAreas: the area import stage, IMAIL.AR into MAREAS.TMP.
#pragma once

#include <cstdint>
#include <span>

#include "concord/area_record.h"
#include "console/console.h"
#include "files/checked_files.h"
#include "imail/imail_cf.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/run_files.h"

namespace balvore {

// What the area import decided for one record of IMAIL.AR, as it decided it.
struct AreaDecision {
  int32_t number;      // the record's place in IMAIL.AR, from 1
  ImailAreaView area;  // the record; valid during the call only
  AreaFilter filter;   // the first filter that held; kNone: written
  // When written: its place in MAREAS.TMP, from 1 (the carried-over records
  // come first), and its bytes, valid during the call only. Else 0 and none.
  int32_t record;
  std::span<const uint8_t> written;
};

// Told of every area the record loop reaches, in file order, right after
// it is decided. The loop tells nothing of the records it never reaches (a
// run that ends part-way through IMAIL.AR) nor of the carried-over ones.
class AreaObserver {
 public:
  virtual ~AreaObserver() = default;
  virtual void Decided(const AreaDecision& decision) = 0;
};

// Creates MAREAS.TMP and opens IMAIL.AR (names.mareas, names.imail_ar),
// shows the row-10 stage line, copies the first keep_area_count records of
// MAREAS.DAT unchanged (which must then exist), then for every IMAIL.AR
// record in file order shows it on the progress row, and converts it when
// the filters accept it. The input is read in blocks of 1 MiB and its
// records converted where they lie; they reach MAREAS.TMP in one write per
// block read, always before the next read, so a run that ends early leaves
// every record taken before the failing read in MAREAS.TMP. Every few MiB
// written, the host is asked to start writing MAREAS.TMP to disk. The record
// loop runs at least once and stops at the end of IMAIL.AR; a partial record or
// an empty file ends the run with error 100, as does a MAREAS.DAT with fewer
// than keep_area_count records. Finally flushes MAREAS.TMP, closes IMAIL.AR and
// MAREAS.TMP, and shows
// ", Done." on row 10, leaving the cursor at column 1 of row 11.
//
// `observer`, when given, is told each area's decision.
//
// The replacement stage is not called from here; the driver runs it next.
void ConvertAreas(Console& console, CheckedFiles& files, const RunFiles& names,
                  const ConverterSettings& settings,
                  const GroupTemplateTable& templates,
                  const ImailCfImage& image, AreaObserver* observer = nullptr);

}  // namespace balvore
