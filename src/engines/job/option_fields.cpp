/*
 * Fetches a setting's field into a DynString and converts it to the type asked for.
 */
#include "engines/job/option_fields.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/dyn_string.h"

int IntField(SettingsLLEntry& setting, unsigned id) {
    DynString value;
    setting.GetField(id, value);
    // Clamping comes before the cast: 3000000000 gives 2147483647 instead of wrapping.
    return static_cast<int>(std::clamp<long>(value.ToInt(), INT_MIN, INT_MAX));
}

bool BoolField(SettingsLLEntry& setting, unsigned id) {
    DynString value;
    setting.GetField(id, value);
    return value.IsTrue();
}

std::string TextField(SettingsLLEntry& setting, unsigned id) {
    DynString value;
    setting.GetField(id, value);
    return value.Text();
}

double MillimetreField(SettingsLLEntry& setting, unsigned id) {
    const std::string text = TextField(setting, id);
    double value = 0;
    // Text that starts with no number leaves the 0 in place; anything after the number is ignored,
    // so "12.5mm" gives 12.5.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
