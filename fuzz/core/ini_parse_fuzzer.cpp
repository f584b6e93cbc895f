// Fuzz target: INI parsing as the localisation does it (line ends normalised first), then lookups of
// fixed names and of names taken from the input itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/dyn_string.h"
#include "core/indexed_ini_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    DynString text(input.c_str());
    text.NormaliseLineEnds();

    IndexedIniData ini;
    ini.Parse(text.Text());
    ini.Lookup("frmMain", "btnPause");
    ini.Lookup("FRMSETTINGS", "caption", 1);

    // Names from the text: the first token as section, the others as keys.
    DynString names(text.Text());
    const char* section = names.NextToken('\n');
    std::string sectionName = section != nullptr ? section : "";
    int occurrence = 0;
    while (const char* token = names.NextToken('=')) {
        const char* value = ini.Lookup(sectionName.c_str(), token, occurrence++ % 3);
        if (value != nullptr && std::strlen(value) > size) {
            __builtin_trap();
        }
        if (QLSection* found = ini.FindSection(token)) {
            found->FindKey(sectionName.c_str(), 0);
        }
    }
    ini.Parse(input.c_str());  // unnormalised text parses as well
    return 0;
}
