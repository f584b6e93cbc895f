// QLSection: the field list does not own its entries; the section destroys them.
#include "core/ql_section.h"

QLSection::QLSection(const std::string& name) : name_(name.c_str()) {}

QLSection::~QLSection() {
    // The list is built as non-owning, so its own destructor would merely unlink the fields and
    // leave them allocated.
    fields_.Clear(true);
}

void QLSection::AddField(QLField* field) {
    try {
        fields_.Append(field);
    } catch (...) {
        // Ownership passes even when Append throws, so the caller must not delete the field
        // afterwards.
        delete field;
        throw;
    }
}

QLField* QLSection::FindKey(const char* key, int occurrence) {
    if (occurrence < 0) {
        return nullptr;
    }
    IniName wanted(key);
    fields_.Rewind();
    while (QLinkEntry* entry = fields_.Next()) {
        QLField* field = static_cast<QLField*>(entry);
        // The countdown runs on matches alone: with occurrence 1 the first match lowers it to 0
        // and the second is returned.
        if (field->Key().Matches(wanted) && occurrence-- == 0) {
            return field;
        }
    }
    return nullptr;
}
