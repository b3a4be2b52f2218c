// The input of the area conversion target: one IMAIL.AR record, the shared
// base path, the switches and filters, and one group template, as bytes.
//
//   offset  width  content
//        0   2228  the IMAIL.AR record
//     2228     80  SharedBasePath of IMAIL.CF
//     2308      1  switches: bit 0 USEDESCRIPTION, 1 NOECHO, 2 NOLOCAL,
//                  3 NONET, 4 NOHIDDEN, 5 exclude a group, 6 exclude a name
//     2309      1  the excluded group (with bit 5)
//     2310    104  the template's fixed fields, in GroupTemplate order:
//                  READSEC, WRITESEC, SYSOPSEC (25 each), the two
//                  from-IMAIL flags, STATUS, USERS, REPLY, DAYSOLD (2),
//                  DAYSRCVD, MAXMSGS (4), CHARTABLE, OPENFROM (2),
//                  OPENTO (2), the ten option flags, AKA (2)
//     2414      -  PASSWORD, GROUP, ORIGIN and the excluded name (with
//                  bit 6), each a length byte and that many characters
//
// Decoding reads past the end of the data as zeros and takes every value
// as it stands, so any bytes are an input; encoding writes the same layout,
// so seeds can be made from readable descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "imail/imail_area.h"
#include "imail/imail_cf.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"

namespace balvore::fuzz {

struct AreaInput {
  AreaInput();

  ImailAreaRecord area;
  std::array<uint8_t, ImailCfImage::kSharedBasePathSize> shared_base_path{};
  // Switches, ExcludedGroups and at most one ExcludedAreas entry.
  ConverterSettings settings;
  GroupTemplate group_template;
};

AreaInput DecodeAreaInput(std::span<const uint8_t> data);
std::vector<uint8_t> EncodeAreaInput(const AreaInput& input);

}  // namespace balvore::fuzz
