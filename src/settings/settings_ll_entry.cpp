/*
 * Holds a setting as one field record and moves it to and from the item stream: Write encodes the
 * record and emits it as a single item, and Read decodes items until ReadItem returns false.
 */
#include "settings/settings_ll_entry.h"

#include <string>

SettingsLLEntry::SettingsLLEntry() = default;

SettingsLLEntry::~SettingsLLEntry() = default;

const char* SettingsLLEntry::GetField(unsigned id) {
    return fields_.GetField(id, buffer_);
}

const char* SettingsLLEntry::GetField(unsigned id, DynString& out) {
    return fields_.GetField(id, out);
}

void SettingsLLEntry::SetField(unsigned id, const char* text) {
    fields_.SetField(id, text);
}

void SettingsLLEntry::Write() {
    // Encoding reuses the buffer behind the one-argument GetField, so text returned by that call
    // must not be used after a Write.
    fields_.Encode(buffer_);
    WriteItem(kItemType, buffer_.Text(), buffer_.Length() + 1);
}

void SettingsLLEntry::Read() {
    unsigned char type = 0;
    const unsigned char* data = nullptr;
    int length = 0;
    while (ReadItem(type, data, length)) {
        if (type != kItemType) {
            throw 99;
        }
        // The record ends at its NUL, and never runs beyond the item.
        std::string record(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        fields_.Decode(record.c_str());
    }
}
