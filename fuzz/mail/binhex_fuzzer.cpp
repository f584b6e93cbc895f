// Fuzzes the BinHex decoder on arbitrary text. A crash is a finding, and so is an answer that breaks the
// decoder's word: a success with an error, a failure without one or with data, a name longer than 63 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/binhex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BinHexFile file;
    std::string error;
    const bool decoded =
        DecodeBinHex(std::string_view(reinterpret_cast<const char*>(data), size), file, error);
    if (decoded != error.empty() || (!decoded && (!file.data.empty() || !file.name.empty())) ||
        file.name.size() > 63) {
        std::abort();
    }
    return 0;
}
