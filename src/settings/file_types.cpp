/*
 * Keeps one constant row per file type, tying the type's name to the ids of its setting fields, so
 * that callers can loop over the types instead of naming each one's fields. Both functions hand
 * out views of this static table, which stay valid for the whole run.
 */
#include "settings/file_types.h"

namespace {

using E = SettingsLLEntry;
constexpr unsigned kNone = FileType::kNone;

// The values are positional and must follow the member order of FileType: a swapped pair of ids
// would still compile, as they all convert to unsigned. A row has either a mask field or a fixed
// mask, never both.
const FileType kTypes[] = {
    {"TIFF", E::TifPrinter, E::TifExtn, nullptr, E::TifMoveDir, E::TifOrientation, E::TifWidth, E::TifHeight,
     E::TifPaperSize, E::TifColor, E::TifFilenameFooter},
    {"RTF", E::RtfPrinter, E::RtfExtn, nullptr, E::RtfMoveDir, E::RtfOrientation, E::RtfWidth, E::RtfHeight,
     E::RtfPaperSize, E::RtfColor, E::RtfFilenameFooter},
    {"TXT", E::TxtPrinter, E::TxtExtn, nullptr, E::TxtMoveDir, E::TxtOrientation, E::TxtWidth, E::TxtHeight,
     E::TxtPaperSize, kNone, E::TxtFilenameFooter},
    {"BMP", E::BmpPrinter, E::BmpExtn, nullptr, E::BmpMoveDir, E::BmpOrientation, E::BmpWidth, E::BmpHeight,
     E::BmpPaperSize, E::BmpColor, E::BmpFilenameFooter},
    {"JPG", E::JpgPrinter, E::JpgExtn, nullptr, E::JpgMoveDir, E::JpgOrientation, E::JpgWidth, E::JpgHeight,
     E::JpgPaperSize, E::JpgColor, E::JpgFilenameFooter},
    {"PNG", E::PngPrinter, E::PngExtn, nullptr, E::PngMoveDir, E::PngOrientation, E::PngWidth, E::PngHeight,
     E::PngPaperSize, E::PngColor, E::PngFilenameFooter},
    {"GIF", E::GifPrinter, E::GifExtn, nullptr, E::GifMoveDir, E::GifOrientation, E::GifWidth, E::GifHeight,
     E::GifPaperSize, E::GifColor, E::GifFilenameFooter},
    {"WMF", E::WmfPrinter, E::WmfExtn, nullptr, E::WmfMoveDir, E::WmfOrientation, E::WmfWidth, E::WmfHeight,
     E::WmfPaperSize, E::WmfColor, E::WmfFilenameFooter},
    {"HTML", E::HTMLPrinter, E::HTMLExtn, nullptr, E::HTMLMoveDir, E::HTMLOrientation, E::HTMLWidth,
     E::HTMLHeight, E::HTMLPaperSize, E::HTMLColor, kNone},
    {"PDF", E::PDFPrinter, kNone, "*.pdf", E::PDFMoveDir, kNone, kNone, kNone, kNone, kNone, kNone},
    {"DOC", E::DOCPrinter, kNone, "*.doc", E::DOCMoveDir, kNone, kNone, kNone, kNone, kNone, kNone},
};

}  // namespace

std::span<const FileType> AllFileTypes() {
    return kTypes;
}

// The match is exact, letter case included: "tiff" finds nothing and gives nullptr.
const FileType* FindFileType(std::string_view name) {
    for (const FileType& type : kTypes) {
        if (name == type.name) {
            return &type;
        }
    }
    return nullptr;
}
