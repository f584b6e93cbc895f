// What each setting field means, in one line, and which group it belongs to (the general fields of a
// setting, then one group per file type in the order the server walks the types, then e-mail). The
// settings tool prints fields and settings in these groups.
#pragma once

#include <string>
#include <vector>

struct FieldHelp {
    std::string group;    // "General", "TIFF", ..., "DOC", "E-mail"
    std::string meaning;  // one line
};

FieldHelp HelpForField(const std::string& name);

// The group names in their order.
const std::vector<std::string>& FieldGroups();
