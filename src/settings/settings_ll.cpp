/*
 * Gives the list its linear search by name and the step that adds one entry from the record
 * stream.
 */
#include "settings/settings_ll.h"

#include <cstring>

SettingsLL::SettingsLL() : QLinkList(true) {}

SettingsLL::~SettingsLL() = default;

SettingsLLEntry* SettingsLL::FindByName(const char* name) {
    // Without this, a cursor left mid-list would hide earlier entries.
    Rewind();
    while (auto* entry = static_cast<SettingsLLEntry*>(Next())) {
        if (std::strcmp(entry->GetField(SettingsLLEntry::Name), name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

void SettingsLL::ReadEntry() {
    auto* entry = new SettingsLLEntry();
    Append(entry);
    entry->Read();
}
