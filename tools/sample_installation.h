// A small, believable IMAIL and CONCORD installation, as the demo shows it:
// IMAIL's configuration (revision 5, three addresses, two address names)
// and twelve message areas of every kind, CONCORD's CONFIG.DAT and an old
// MAREAS.DAT of three areas as a board sets them up, and a commented
// BALVORE.CFG with the settings a sysop uses.
#pragma once

#include <filesystem>

namespace balvore::sample {

// Writes the installation into `directory` (which must exist), first
// removing what an earlier call left there: BALVORE.CFG and the imail and
// concord directories. Nothing else in `directory` is touched. Throws,
// before anything is removed, when `directory` holds a BALVORE.CFG, imail or
// concord but no BALVORE.CFG of the sample's own; throws on a failed file
// operation.
void MakeSampleInstallation(const std::filesystem::path& directory);

}  // namespace balvore::sample
