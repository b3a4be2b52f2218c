// A small IMAIL and CONCORD installation for the hardening tests: BALVORE.CFG
// in the top directory, CONCORD's configuration in CF, IMAIL in IM and the
// message areas in MA.
//
// The settings switch on IMPORTAKA, keep backups and carry over 2 records
// of the old 3-record MAREAS.DAT; an old CONFIG.BAK and MAREAS.BAK from an
// earlier run are present. Every file's bytes differ from every other's, so
// a file found under a wrong name shows.
#pragma once

#include <cstddef>

#include "support/installation.h"

namespace balvore::test {

// The installation with `area_count` IMAIL areas: echo, local, net and
// skipped (base type 2) areas in turn.
Installation MakeInstallation(size_t area_count);

}  // namespace balvore::test
