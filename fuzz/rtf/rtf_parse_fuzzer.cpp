// Fuzzes the RTF reader on whole files. The reader has no failure of its own, so anything escaping is a
// finding, and so is a model that breaks its own rules: empty runs or text that is not UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtf/rtf_parser.h"

namespace {

bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RtfDocument document = ParseRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const RtfParagraph& paragraph : document.paragraphs) {
        for (const RtfRun& run : paragraph.runs) {
            if (run.text.empty() || !IsUtf8(run.text) || run.fontSize <= 0) {
                std::abort();
            }
        }
    }
    return 0;
}
