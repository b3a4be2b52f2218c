// The address import: CONFIG.TMP from CONFIG.DAT with IMAIL's addresses.
#pragma once

#include "console/console.h"
#include "files/checked_files.h"
#include "imail/imail_cf.h"
#include "settings/run_files.h"

namespace balvore {

// Writes CONFIG.TMP from CONFIG.DAT (names.config): CONFIG.DAT's header with
// the new ArraysLength, its fixed block with the new AkaCount, its
// LeadingArray, one ConcordAkaRecord per address in use in `image`
// (concord/aka_records.h), then CONFIG.DAT's tail. CONFIG.DAT is only read.
// Shows the stage on row 9 with the turning indicator at column 47 and ends
// with ", Done." and a line end. Both files are closed when it returns;
// CONFIG.TMP is flushed to stable storage first, as it is later renamed into
// place.
//
// A CONFIG.DAT whose FixedBlockLength is not 10369 is of another layout: the
// run ends with fatal error 253 before CONFIG.TMP is made. A CONFIG.DAT
// shorter than the start of its address records ends the run with error 100
// (CONFIG.TMP stays, partly written); one that ends before the end of its
// old address records is no failure and simply has no tail. Every other failed
// file operation ends the run through the checked file layer.
void ImportAddresses(Console& console, CheckedFiles& files,
                     const RunFiles& names, const ImailCfImage& image);

}  // namespace balvore
