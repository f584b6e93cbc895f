/*
 * Holds one table row per setting field and answers from it what a field is called, what sort of
 * value it takes, which values it accepts and what a new setting starts with. The lookups, the
 * value check and the defaults all work from the same constant rows, so a field added to the table
 * is known to each of them. CheckFieldValue takes a row, from a lookup or from the span, together
 * with the text to test. It only judges that text; ApplyNewSettingDefaults is the one function
 * here that writes to a setting, and it does so without checking.
 */
#include "settings/setting_fields.h"

#include <cctype>
#include <string>

namespace {

// Marks a row without limits. CheckFieldValue looks only at the minimum to decide whether limits
// apply, so a row needs either both bounds or neither: a maximum beside an absent minimum would be
// ignored, and the mark must not be used as a real minimum.
constexpr long kNoBound = FieldInfo::kNoBound;

// Each row gives the field's name, its id, the kind that picks the check, the default as text, and
// the lowest and highest number allowed, both included. Bounds matter for Integer and Index only.
// Numeric defaults are text because values are set and checked as text, and each default given
// here passes its own field's check. TxtFontName has nullptr instead, which tells
// ApplyNewSettingDefaults to use the font its caller supplies. The -1 minimum of the four RTF
// margins makes -1 a valid entry there, while HTMLMinLen has no limits at all.
const FieldInfo kFields[] = {
    {"Name", SettingsLLEntry::Name, FieldKind::Text, "", kNoBound, kNoBound},
    {"TifMoveDir", SettingsLLEntry::TifMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"RtfMoveDir", SettingsLLEntry::RtfMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"TxtMoveDir", SettingsLLEntry::TxtMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"TifInReverse", SettingsLLEntry::TifInReverse, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"FixFaxRes", SettingsLLEntry::FixFaxRes, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TifSkipPages", SettingsLLEntry::TifSkipPages, FieldKind::Word, "none", kNoBound, kNoBound},
    {"TifLimitPages", SettingsLLEntry::TifLimitPages, FieldKind::Integer, "5", 1, 10000},
    {"LimitPages", SettingsLLEntry::LimitPages, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TxtResizing", SettingsLLEntry::TxtResizing, FieldKind::Integer, "100", 1, 500},
    {"RtfResizing", SettingsLLEntry::RtfResizing, FieldKind::Integer, "100", 1, 500},
    {"Path", SettingsLLEntry::Path, FieldKind::Folder, "/var/spool/kelvane", kNoBound, kNoBound},
    {"TifPrinter", SettingsLLEntry::TifPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"TxtPrinter", SettingsLLEntry::TxtPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"RtfPrinter", SettingsLLEntry::RtfPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"TifOrientation", SettingsLLEntry::TifOrientation, FieldKind::Index, "0", 0, 1},
    {"RtfOrientation", SettingsLLEntry::RtfOrientation, FieldKind::Index, "0", 0, 1},
    {"TxtOrientation", SettingsLLEntry::TxtOrientation, FieldKind::Index, "0", 0, 1},
    {"MaxDeskew", SettingsLLEntry::MaxDeskew, FieldKind::Integer, "0", 0, 15},
    {"TifWidth", SettingsLLEntry::TifWidth, FieldKind::Integer, "210", 10, 2100},
    {"TifHeight", SettingsLLEntry::TifHeight, FieldKind::Integer, "297", 10, 2970},
    {"RtfWidth", SettingsLLEntry::RtfWidth, FieldKind::Integer, "210", 10, 2100},
    {"RtfHeight", SettingsLLEntry::RtfHeight, FieldKind::Integer, "297", 10, 2970},
    {"TxtWidth", SettingsLLEntry::TxtWidth, FieldKind::Integer, "210", 10, 2100},
    {"TxtHeight", SettingsLLEntry::TxtHeight, FieldKind::Integer, "297", 10, 2970},
    {"TifColor", SettingsLLEntry::TifColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"RtfColor", SettingsLLEntry::RtfColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"TxtFontName", SettingsLLEntry::TxtFontName, FieldKind::Text, nullptr, kNoBound, kNoBound},
    {"TxtFontSize", SettingsLLEntry::TxtFontSize, FieldKind::Integer, "10", 8, 72},
    {"TxtFontBold", SettingsLLEntry::TxtFontBold, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TxtFontItalic", SettingsLLEntry::TxtFontItalic, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TifPrintOriginalSize", SettingsLLEntry::TifPrintOriginalSize, FieldKind::Boolean, "0", kNoBound,
     kNoBound},
    {"TifExtn", SettingsLLEntry::TifExtn, FieldKind::Mask, "*.tif", kNoBound, kNoBound},
    {"RtfExtn", SettingsLLEntry::RtfExtn, FieldKind::Mask, "*.rtf", kNoBound, kNoBound},
    {"TxtExtn", SettingsLLEntry::TxtExtn, FieldKind::Mask, "*.txt", kNoBound, kNoBound},
    {"ScaleToFax", SettingsLLEntry::ScaleToFax, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TifCropMode", SettingsLLEntry::TifCropMode, FieldKind::Index, "0", 0, 1},
    {"TifCropLeft", SettingsLLEntry::TifCropLeft, FieldKind::Integer, "0", 0, 10000},
    {"TifCropTop", SettingsLLEntry::TifCropTop, FieldKind::Integer, "0", 0, 10000},
    {"TifCropRight", SettingsLLEntry::TifCropRight, FieldKind::Integer, "0", 0, 10000},
    {"TifCropBottom", SettingsLLEntry::TifCropBottom, FieldKind::Integer, "0", 0, 10000},
    {"TifScaleAbsWidth", SettingsLLEntry::TifScaleAbsWidth, FieldKind::Integer, "1728", 10, 10000},
    {"TifScaleXdpi", SettingsLLEntry::TifScaleXdpi, FieldKind::Integer, "204", 1, 1000},
    {"TifScaleYdpi", SettingsLLEntry::TifScaleYdpi, FieldKind::Integer, "196", 1, 1000},
    {"BmpWidth", SettingsLLEntry::BmpWidth, FieldKind::Integer, "210", 10, 2100},
    {"BmpHeight", SettingsLLEntry::BmpHeight, FieldKind::Integer, "297", 10, 2970},
    {"BmpColor", SettingsLLEntry::BmpColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"BmpMoveDir", SettingsLLEntry::BmpMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"BmpOrientation", SettingsLLEntry::BmpOrientation, FieldKind::Index, "0", 0, 1},
    {"BmpPrinter", SettingsLLEntry::BmpPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"BmpExtn", SettingsLLEntry::BmpExtn, FieldKind::Mask, "*.bmp", kNoBound, kNoBound},
    {"JpgWidth", SettingsLLEntry::JpgWidth, FieldKind::Integer, "210", 10, 2100},
    {"JpgHeight", SettingsLLEntry::JpgHeight, FieldKind::Integer, "297", 10, 2970},
    {"JpgColor", SettingsLLEntry::JpgColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"JpgMoveDir", SettingsLLEntry::JpgMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"JpgOrientation", SettingsLLEntry::JpgOrientation, FieldKind::Index, "0", 0, 1},
    {"JpgPrinter", SettingsLLEntry::JpgPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"JpgExtn", SettingsLLEntry::JpgExtn, FieldKind::Mask, "*.jpg", kNoBound, kNoBound},
    {"GifWidth", SettingsLLEntry::GifWidth, FieldKind::Integer, "210", 10, 2100},
    {"GifHeight", SettingsLLEntry::GifHeight, FieldKind::Integer, "297", 10, 2970},
    {"GifColor", SettingsLLEntry::GifColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"GifMoveDir", SettingsLLEntry::GifMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"GifOrientation", SettingsLLEntry::GifOrientation, FieldKind::Index, "0", 0, 1},
    {"GifPrinter", SettingsLLEntry::GifPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"GifExtn", SettingsLLEntry::GifExtn, FieldKind::Mask, "*.gif", kNoBound, kNoBound},
    {"PngWidth", SettingsLLEntry::PngWidth, FieldKind::Integer, "210", 10, 2100},
    {"PngHeight", SettingsLLEntry::PngHeight, FieldKind::Integer, "297", 10, 2970},
    {"PngColor", SettingsLLEntry::PngColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"PngMoveDir", SettingsLLEntry::PngMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"PngOrientation", SettingsLLEntry::PngOrientation, FieldKind::Index, "0", 0, 1},
    {"PngPrinter", SettingsLLEntry::PngPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"PngExtn", SettingsLLEntry::PngExtn, FieldKind::Mask, "*.png", kNoBound, kNoBound},
    {"HTMLWidth", SettingsLLEntry::HTMLWidth, FieldKind::Integer, "210", 10, 2100},
    {"HTMLHeight", SettingsLLEntry::HTMLHeight, FieldKind::Integer, "297", 10, 2970},
    {"HTMLColor", SettingsLLEntry::HTMLColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"HTMLMoveDir", SettingsLLEntry::HTMLMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"HTMLOrientation", SettingsLLEntry::HTMLOrientation, FieldKind::Index, "0", 0, 1},
    {"HTMLPrinter", SettingsLLEntry::HTMLPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"HTMLExtn", SettingsLLEntry::HTMLExtn, FieldKind::Mask, "*.htm?", kNoBound, kNoBound},
    {"BmpImgWidth", SettingsLLEntry::BmpImgWidth, FieldKind::Integer, "100", 1, 1000},
    {"BmpImgHeight", SettingsLLEntry::BmpImgHeight, FieldKind::Integer, "100", 1, 1000},
    {"BmpPrintMode", SettingsLLEntry::BmpPrintMode, FieldKind::Index, "0", 0, 6},
    {"PngImgWidth", SettingsLLEntry::PngImgWidth, FieldKind::Integer, "100", 1, 1000},
    {"PngImgHeight", SettingsLLEntry::PngImgHeight, FieldKind::Integer, "100", 1, 1000},
    {"PngPrintMode", SettingsLLEntry::PngPrintMode, FieldKind::Index, "0", 0, 6},
    {"JpgImgWidth", SettingsLLEntry::JpgImgWidth, FieldKind::Integer, "100", 1, 1000},
    {"JpgImgHeight", SettingsLLEntry::JpgImgHeight, FieldKind::Integer, "100", 1, 1000},
    {"JpgPrintMode", SettingsLLEntry::JpgPrintMode, FieldKind::Index, "0", 0, 6},
    {"GifImgWidth", SettingsLLEntry::GifImgWidth, FieldKind::Integer, "100", 1, 1000},
    {"GifImgHeight", SettingsLLEntry::GifImgHeight, FieldKind::Integer, "100", 1, 1000},
    {"GifPrintMode", SettingsLLEntry::GifPrintMode, FieldKind::Index, "0", 0, 6},
    {"WmfWidth", SettingsLLEntry::WmfWidth, FieldKind::Integer, "210", 10, 2100},
    {"WmfHeight", SettingsLLEntry::WmfHeight, FieldKind::Integer, "297", 10, 2970},
    {"WmfColor", SettingsLLEntry::WmfColor, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"WmfMoveDir", SettingsLLEntry::WmfMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"WmfOrientation", SettingsLLEntry::WmfOrientation, FieldKind::Index, "0", 0, 1},
    {"WmfPrinter", SettingsLLEntry::WmfPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"WmfExtn", SettingsLLEntry::WmfExtn, FieldKind::Mask, "*.wmf", kNoBound, kNoBound},
    {"WmfImgWidth", SettingsLLEntry::WmfImgWidth, FieldKind::Integer, "100", 1, 1000},
    {"WmfImgHeight", SettingsLLEntry::WmfImgHeight, FieldKind::Integer, "100", 1, 1000},
    {"WmfPrintMode", SettingsLLEntry::WmfPrintMode, FieldKind::Index, "0", 0, 6},
    {"TifPaperSize", SettingsLLEntry::TifPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"RtfPaperSize", SettingsLLEntry::RtfPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"TxtPaperSize", SettingsLLEntry::TxtPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"BmpPaperSize", SettingsLLEntry::BmpPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"JpgPaperSize", SettingsLLEntry::JpgPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"GifPaperSize", SettingsLLEntry::GifPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"PngPaperSize", SettingsLLEntry::PngPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"WmfPaperSize", SettingsLLEntry::WmfPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"HTMLPaperSize", SettingsLLEntry::HTMLPaperSize, FieldKind::Boolean, "1", kNoBound, kNoBound},
    {"EMail", SettingsLLEntry::EMail, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"EmlMoveDir", SettingsLLEntry::EmlMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"EmlExtn", SettingsLLEntry::EmlExtn, FieldKind::Mask, "*.eml", kNoBound, kNoBound},
    {"EmlUseSpecificDir", SettingsLLEntry::EmlUseSpecificDir, FieldKind::Index, "0", 0, 1},
    {"EmlSpecificDir", SettingsLLEntry::EmlSpecificDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"HTMLPageText", SettingsLLEntry::HTMLPageText, FieldKind::Text, "Page:", kNoBound, kNoBound},
    {"HTMLMarginTop", SettingsLLEntry::HTMLMarginTop, FieldKind::Integer, "10", 0, 80},
    {"HTMLMarginLeft", SettingsLLEntry::HTMLMarginLeft, FieldKind::Integer, "10", 0, 80},
    {"HTMLMarginRight", SettingsLLEntry::HTMLMarginRight, FieldKind::Integer, "10", 0, 80},
    {"HTMLMarginBottom", SettingsLLEntry::HTMLMarginBottom, FieldKind::Integer, "10", 0, 80},
    {"HTMLBeforePlainText", SettingsLLEntry::HTMLBeforePlainText, FieldKind::Text,
     "<FONT face=Arial><FONT size=2>", kNoBound, kNoBound},
    {"HTMLAfterPlainText", SettingsLLEntry::HTMLAfterPlainText, FieldKind::Text, "</FONT></FONT>", kNoBound,
     kNoBound},
    {"AttMoveDir", SettingsLLEntry::AttMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"TifFilenameFooter", SettingsLLEntry::TifFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"RtfFilenameFooter", SettingsLLEntry::RtfFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TxtFilenameFooter", SettingsLLEntry::TxtFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"BmpFilenameFooter", SettingsLLEntry::BmpFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"GifFilenameFooter", SettingsLLEntry::GifFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"JpgFilenameFooter", SettingsLLEntry::JpgFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"PngFilenameFooter", SettingsLLEntry::PngFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"WmfFilenameFooter", SettingsLLEntry::WmfFilenameFooter, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"PDFPrinter", SettingsLLEntry::PDFPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"DOCPrinter", SettingsLLEntry::DOCPrinter, FieldKind::Printer, "default", kNoBound, kNoBound},
    {"PDFMoveDir", SettingsLLEntry::PDFMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"DOCMoveDir", SettingsLLEntry::DOCMoveDir, FieldKind::Folder, "", kNoBound, kNoBound},
    {"UseJobs", SettingsLLEntry::UseJobs, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"TifNoScaleUp", SettingsLLEntry::TifNoScaleUp, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"HTMLLeaveImages", SettingsLLEntry::HTMLLeaveImages, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"HTMLPrintFilename", SettingsLLEntry::HTMLPrintFilename, FieldKind::Text, "HFile:", kNoBound, kNoBound},
    {"HTMLCleanFilename", SettingsLLEntry::HTMLCleanFilename, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"RTFTopMargin", SettingsLLEntry::RTFTopMargin, FieldKind::Integer, "50", -1, 80},
    {"RTFLeftMargin", SettingsLLEntry::RTFLeftMargin, FieldKind::Integer, "45", -1, 80},
    {"RTFRightMargin", SettingsLLEntry::RTFRightMargin, FieldKind::Integer, "45", -1, 80},
    {"RTFBottomMargin", SettingsLLEntry::RTFBottomMargin, FieldKind::Integer, "50", -1, 80},
    {"HTMLMinLen", SettingsLLEntry::HTMLMinLen, FieldKind::Integer, "-1", kNoBound, kNoBound},
    {"EMailPrintTitle", SettingsLLEntry::EMailPrintTitle, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"WriteLogEntry", SettingsLLEntry::WriteLogEntry, FieldKind::Boolean, "0", kNoBound, kNoBound},
    {"IsSFF", SettingsLLEntry::IsSFF, FieldKind::Boolean, "0", kNoBound, kNoBound},
};

// A row added without raising kFieldCount, or the reverse, stops the build here. Only the number
// is compared: a row entered twice in place of a missing one would pass, and the lookup by id
// would then return nullptr for the missing field.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == SettingsLLEntry::kFieldCount);

// Compares byte by byte with tolower, so letter case follows the C locale in force, and a
// character of several bytes is never folded as a whole.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is defined only for EOF and the values of unsigned char, so a byte above 127
        // held in a signed char has to be converted first.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Accepts an optional sign followed by decimal digits and nothing else: "12", "+12" and "-12"
// pass, while " 12", "12 ", "1.5" and "0x10" fail. `value` is written only on success, so a
// refused text leaves it as it was.
bool ParseWholeNumber(std::string_view text, long& value) {
    // The cap is on characters, sign included, and stands in for an overflow test in the loop: 18
    // digits reach at most 999999999999999999, which relies on long having 64 bits. Leading zeros
    // count too, so a small number padded to 19 characters is refused.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    // A sign with no digit behind it would otherwise skip the loop and count as 0.
    if (i == text.size()) {
        return false;
    }
    long result = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        result = result * 10 + (text[i] - '0');
    }
    value = negative ? -result : result;
    return true;
}

}  // namespace

// The rows come in table order. The span refers to static data, so it and the pointers from the
// two lookups stay valid until the program ends.
std::span<const FieldInfo> AllSettingFields() {
    return kFields;
}

// Searches the rows from the top and ignores letter case, so "tifwidth" finds TifWidth. An unknown
// or empty name gives nullptr, which the caller must allow for. Names that differed only in case
// would hide one another, the first row winning.
const FieldInfo* FindSettingField(std::string_view name) {
    for (const FieldInfo& field : kFields) {
        if (EqualsIgnoringCase(field.name, name)) {
            return &field;
        }
    }
    return nullptr;
}

// Serves callers that hold an id from elsewhere, such as the moveDir of a FileType, and need the
// name to show. An id without a row gives nullptr.
const FieldInfo* FindSettingField(unsigned id) {
    for (const FieldInfo& field : kFields) {
        // Ids are compared rather than used as an index, so the order of the rows is free to
        // differ from the order of the ids.
        if (field.id == id) {
            return &field;
        }
    }
    return nullptr;
}

const char* FieldKindName(FieldKind kind) {
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added later without a word here; the return after the switch serves values outside the
    // enumerators.
    switch (kind) {
        case FieldKind::Text:
            return "text";
        case FieldKind::Folder:
            return "folder";
        case FieldKind::Mask:
            return "mask";
        case FieldKind::Printer:
            return "printer";
        case FieldKind::Boolean:
            return "boolean";
        case FieldKind::Integer:
            return "integer";
        case FieldKind::Index:
            return "index";
        case FieldKind::Word:
            return "word";
    }
    return "text";
}

// Returns an empty view when the value is acceptable, otherwise an English message. The messages
// are string literals, so the view outlives the call. One field is judged on its own here; rules
// that involve several fields are in CheckSetting.
std::string_view CheckFieldValue(const FieldInfo& field, std::string_view value) {
    // This comes before the switch so that it holds for every kind, including Text, Folder and
    // Mask, which have no other test.
    if (value.find('\x01') != std::string_view::npos) {
        return "the value must not contain the byte 0x01";
    }
    switch (field.kind) {
        case FieldKind::Boolean:
            // The text itself must be one of the two characters: "true", "01" and an empty value
            // are refused.
            if (value != "0" && value != "1") {
                return "expected 1 (yes) or 0 (no)";
            }
            return {};
        case FieldKind::Integer:
        // Index shares the numeric test, so an Index from 0 to 1, such as TifOrientation, also
        // takes "01" or "+1", which a Boolean does not.
        case FieldKind::Index: {
            long number = 0;
            if (!ParseWholeNumber(value, number)) {
                return "expected a whole number";
            }
            // Both ends are allowed: TxtFontSize with 8 to 72 takes 8 and 72 but refuses 7 and 73.
            // A row without bounds, such as HTMLMinLen, takes whatever ParseWholeNumber could
            // read, negative numbers included.
            if (field.minimum != kNoBound && (number < field.minimum || number > field.maximum)) {
                return "number out of range";
            }
            return {};
        }
        case FieldKind::Word:
            // The words are matched exactly, so "Odd" or an empty value is refused.
            if (value != "none" && value != "odd" && value != "even" && value != "short") {
                return "expected none, odd, even or short";
            }
            return {};
        case FieldKind::Printer:
            // Only emptiness is tested; whether a printer of that name exists is not looked up.
            if (value.empty()) {
                return "expected default, NONE or a printer name";
            }
            return {};
        // Text, Folder and Mask end here. An empty value passes, as it must for the move folders,
        // whose default is empty.
        default:
            return {};
    }
}

// Writes every field in the table, Name included, so whatever the entry held in them is replaced;
// it has to run before the values of the new setting are filled in. Name ends up empty, which
// CheckSetting reports until a name is given.
void ApplyNewSettingDefaults(SettingsLLEntry& setting, const char* defaultTextFont) {
    for (const FieldInfo& field : kFields) {
        // A null default takes the caller's font, and a null font in turn becomes an empty text,
        // so SetField is never handed a null pointer.
        const char* text = field.defaultText ? field.defaultText : defaultTextFont;
        setting.SetField(field.id, text ? text : "");
    }
}
