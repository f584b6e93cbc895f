// Fuzz target: field record decoding. Any text decodes; encoding the result and decoding that again
// must give the same fields in the same order (less those of id 0, which have no encoding).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/id_field_separator_stream.h"

namespace {

std::vector<std::pair<unsigned, std::string>> Fields(FieldStream& record) {
    std::vector<std::pair<unsigned, std::string>> fields;
    unsigned id = 0;
    DynString text;
    record.RewindFields();
    while (record.NextField(id, text)) {
        fields.emplace_back(id, text.Text());
    }
    return fields;
}

void RoundTrip(const std::string& text, bool uniqueIds, bool keepTrailing) {
    IDFieldSeparatorStream first(uniqueIds);
    first.SetKeepTrailingSeparator(keepTrailing);
    int count = first.Decode(text.c_str());
    DynString encoded;
    if (first.Encode(encoded) != count) {
        __builtin_trap();
    }
    // A field of id 0 (from an empty segment) has no encoding and is left out.
    std::vector<std::pair<unsigned, std::string>> fields;
    for (const auto& field : Fields(first)) {
        if (field.first != 0) {
            fields.push_back(field);
        }
    }
    IDFieldSeparatorStream second(uniqueIds);
    if (second.Decode(encoded.Text()) != static_cast<int>(fields.size()) || Fields(second) != fields) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);  // c_str() ends at the first NUL
    RoundTrip(text, true, true);
    RoundTrip(text, false, true);
    RoundTrip(text, false, false);
    return 0;
}
