// A group template as BALVORE.CFG would write it, field by field.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "settings/group_template.h"

namespace balvore::inspect {

// The template's fields as (keyword, value) pairs, one for each block
// keyword, in the order of the keyword table.
std::vector<std::pair<std::string, std::string>> TemplateFields(
    const GroupTemplate& group_template);

}  // namespace balvore::inspect
