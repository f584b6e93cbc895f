// The catalogue of setting fields: each field's name, id, kind of value and the value a new setting starts
// with. The settings dialog and the command-line settings tool share it, so both fill a new setting alike.
#pragma once

#include <climits>
#include <span>
#include <string_view>

#include "settings/settings_ll_entry.h"

enum class FieldKind { Text, Folder, Mask, Printer, Boolean, Integer, Index, Word };

struct FieldInfo {
    static constexpr long kNoBound = LONG_MIN;

    const char* name;  // the enumerator's name, e.g. "JpgPrinter"
    unsigned id;       // SettingsLLEntry::Field
    FieldKind kind;
    const char* defaultText;  // value of a new setting; nullptr: supplied by the caller (TxtFontName)
    long minimum;             // Integer and Index ranges; kNoBound when the field has none
    long maximum;
};

// All 148 fields in id order.
std::span<const FieldInfo> AllSettingFields();

// Case-insensitive lookup by name; nullptr when unknown.
const FieldInfo* FindSettingField(std::string_view name);
const FieldInfo* FindSettingField(unsigned id);

const char* FieldKindName(FieldKind kind);

// Checks a text against the field's kind and range: booleans "0" or "1", whole
// numbers within range, one of the four skip words, no 0x01 byte anywhere. Returns an empty text when the
// value is acceptable, otherwise a message for the user.
std::string_view CheckFieldValue(const FieldInfo& field, std::string_view value);

// Writes all 148 fields of a new setting: the defaults of the catalogue; `Name` is left empty and
// `TxtFontName` becomes `defaultTextFont`.
void ApplyNewSettingDefaults(SettingsLLEntry& setting, const char* defaultTextFont);
