// Feeds arbitrary bytes to the settings list as if they were a settings data file. Whatever was read must
// serialise and parse again without error, keep every setting, and be stable from then on (a record holding
// a field id 0 is cut at that field when encoded, so the first round trip may shorten records).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/settings_ll.h"

namespace {

std::vector<std::string> Encoded(SettingsLL& list) {
    std::vector<std::string> records;
    list.Rewind();
    while (auto* entry = static_cast<SettingsLLEntry*>(list.Next())) {
        DynString text;
        entry->Fields().Encode(text);
        records.emplace_back(text.Text());
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsLL list;
    // A copy of exactly `size` bytes, so that any read past the input is caught by AddressSanitizer.
    std::vector<unsigned char> input(data, data + size);
    try {
        list.Parse(input.data(), static_cast<int>(input.size()), true);
    } catch (int) {
    }
    auto roundTrip = [](SettingsLL& from, SettingsLL& to) {
        const unsigned char* bytes = nullptr;
        int length = from.Serialise(&bytes);
        std::vector<unsigned char> copy(bytes, bytes + length);
        to.Parse(copy.data(), static_cast<int>(copy.size()), true);  // must not throw
    };
    SettingsLL second;
    roundTrip(list, second);
    if (second.Count() != list.Count()) {
        std::abort();
    }
    SettingsLL third;
    roundTrip(second, third);
    if (Encoded(third) != Encoded(second)) {
        std::abort();
    }
    return 0;
}
