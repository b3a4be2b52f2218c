// A group template as BALVORE.CFG would write it, field by field.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "inspect/json_output.h"
#include "settings/group_template.h"

namespace balvore::inspect {

// The template's fields as (keyword, value) pairs, one for each block
// keyword, in the order of the keyword table.
std::vector<std::pair<std::string, std::string>> TemplateFields(
    const GroupTemplate& group_template);

// The template's fields as members of one JSON object, each under its
// keyword in lower case, in the order of the keyword table: numbers as
// numbers, YES options as true or false, STATUS, USERS and REPLY by their
// words with the number beside them (status_value, ...), READSEC, WRITESEC
// and SYSOPSEC as objects of their parts with "level_from_imail", texts as
// text, a password masked unless `show`. With `keywords`, only the fields
// of those keywords.
Json TemplateJson(const GroupTemplate& group_template, bool show,
                  const std::vector<std::string>* keywords = nullptr);

}  // namespace balvore::inspect
