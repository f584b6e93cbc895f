// Fuzzes the RTF reader on whole files. The reader has no failure of its own, so anything escaping is a
// finding, and so is a model that breaks its own rules: empty runs or text that is not UTF-8, a picture
// run pointing past the pictures, a table without rows or a row without cells.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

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

void Check(const RtfDocument& document, const std::vector<RtfBlock>& blocks) {
    for (const RtfBlock& block : blocks) {
        if (block.isTable) {
            if (block.table.rows.empty()) {
                std::abort();
            }
            for (const RtfRow& row : block.table.rows) {
                if (row.cells.empty()) {
                    std::abort();
                }
                for (const RtfCell& cell : row.cells) {
                    Check(document, cell.blocks);
                }
            }
            continue;
        }
        for (const RtfRun& run : block.paragraph.runs) {
            const bool picture = run.picture >= 0;
            if ((picture && static_cast<std::size_t>(run.picture) >= document.pictures.size()) ||
                (!picture && run.text.empty()) || !IsUtf8(run.text) || run.fontSize <= 0) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RtfDocument document = ParseRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto* blocks :
         {&document.blocks, &document.header, &document.headerFirst, &document.headerLeft, &document.footer,
          &document.footerFirst, &document.footerLeft}) {
        Check(document, *blocks);
    }
    for (const RtfFootnote& note : document.footnotes) {
        Check(document, note.blocks);
    }
    return 0;
}
