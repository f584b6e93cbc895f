/*
 * Maps a file type's name to its print function and turns the stored setting fields into that
 * function's arguments. PDF and DOC leave early for their external programs; the other types print
 * between SetPtr, which prepares the shared printer, and ReSetPtr. Exceptions in that second path
 * become error lines and a Failed outcome unless the engine had already reported success.
 * HasEngine and the check at the start of PrintQueuedFile must accept the same types, because the
 * last branch of the selection takes whatever remains as TIFF.
 */
#include "engines/print_dispatch.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

#include "core/dyn_string.h"
#include "engines/doc_job.h"
#include "engines/html/html_engine.h"
#include "engines/image_engine.h"
#include "engines/pdf_job.h"
#include "engines/printer_setup.h"
#include "engines/rtf_engine.h"
#include "engines/text_engine.h"
#include "engines/tiff_engine.h"

namespace {

using E = SettingsLLEntry;
using ImageEntry = bool (*)(EngineContext&, const std::string&, const std::string&, int, int, int);

// The image types with the setting fields of their engine options.
struct ImageType {
    const char* name;
    unsigned printMode;
    unsigned imageWidth;
    unsigned imageHeight;
    ImageEntry entry;
};

// Both HasEngine and PrintQueuedFile look types up here, so another image type whose print
// function has the ImageEntry signature needs only a row. The names must equal FileType::name
// exactly, including case.
const ImageType kImageTypes[] = {
    {"BMP", E::BmpPrintMode, E::BmpImgWidth, E::BmpImgHeight, PrintBMP},
    {"JPG", E::JpgPrintMode, E::JpgImgWidth, E::JpgImgHeight, PrintJPG},
    {"PNG", E::PngPrintMode, E::PngImgWidth, E::PngImgHeight, PrintPNG},
    {"GIF", E::GifPrintMode, E::GifImgWidth, E::GifImgHeight, PrintGIF},
    {"WMF", E::WmfPrintMode, E::WmfImgWidth, E::WmfImgHeight, PrintWMF},
};

// The result points into the static table and stays valid; null means the type is not one of these
// images.
const ImageType* FindImageType(const FileType& type) {
    for (const ImageType& image : kImageTypes) {
        if (std::strcmp(image.name, type.name) == 0) {
            return &image;
        }
    }
    return nullptr;
}

// Clamps before narrowing, so a ToInt result of 3000000000 becomes 2147483647 instead of wrapping
// to a negative number.
int IntField(SettingsLLEntry& setting, unsigned id) {
    DynString value;
    setting.GetField(id, value);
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

bool IsTiff(const FileType& type) {
    return std::strcmp(type.name, "TIFF") == 0;
}

bool IsTxt(const FileType& type) {
    return std::strcmp(type.name, "TXT") == 0;
}

bool IsRtf(const FileType& type) {
    return std::strcmp(type.name, "RTF") == 0;
}

bool IsHtml(const FileType& type) {
    return std::strcmp(type.name, "HTML") == 0;
}

// A margin field read as a decimal number of millimetres, whatever the locale's decimal separator.
double MillimetreField(SettingsLLEntry& setting, unsigned id) {
    const std::string text = TextField(setting, id);
    double value = 0;
    // Parsing stops at the first character that cannot belong to the number, so "12.5 mm" gives
    // 12.5. Empty text, or text that does not start with a number, leaves the initial 0; leading
    // blanks are not skipped.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

HtmlJobOptions HtmlOptionsOf(SettingsLLEntry& setting) {
    HtmlJobOptions options;
    options.collectionFolder = TextField(setting, E::Path);
    // HTML margins keep their decimals, unlike the RTF margins, which PrintQueuedFile reads as
    // whole numbers.
    options.marginTop = MillimetreField(setting, E::HTMLMarginTop);
    options.marginLeft = MillimetreField(setting, E::HTMLMarginLeft);
    options.marginRight = MillimetreField(setting, E::HTMLMarginRight);
    options.marginBottom = MillimetreField(setting, E::HTMLMarginBottom);
    options.labels.pageText = TextField(setting, E::HTMLPageText);
    options.labels.filenameText = TextField(setting, E::HTMLPrintFilename);
    options.labels.cleanFilename = BoolField(setting, E::HTMLCleanFilename);
    options.leaveImages = BoolField(setting, E::HTMLLeaveImages);
    options.imageMoveDir = TextField(setting, E::HTMLMoveDir);
    return options;
}

TiffJobOptions TiffOptionsOf(SettingsLLEntry& setting) {
    TiffJobOptions options;
    options.skipMode = TextField(setting, E::TifSkipPages);
    // The number counts only while LimitPages is on: with 3 stored, the limit is 3 when it is on
    // and -1 when it is off, so a leftover number has no effect.
    options.pageLimit = BoolField(setting, E::LimitPages) ? IntField(setting, E::TifLimitPages) : -1;
    options.reverse = BoolField(setting, E::TifInReverse);
    options.isSFF = BoolField(setting, E::IsSFF);
    TiffPageOptions& page = options.page;
    page.fixFaxY = BoolField(setting, E::FixFaxRes);
    page.maxDeskewAngle = IntField(setting, E::MaxDeskew);
    // Inverted on purpose: the setting asks for the original size, the option asks for scaling.
    page.scaleToPage = !BoolField(setting, E::TifPrintOriginalSize);
    page.cropMode = IntField(setting, E::TifCropMode);
    page.cropLeft = IntField(setting, E::TifCropLeft);
    page.cropTop = IntField(setting, E::TifCropTop);
    page.cropRight = IntField(setting, E::TifCropRight);
    page.cropBottom = IntField(setting, E::TifCropBottom);
    page.scaleToFax = BoolField(setting, E::ScaleToFax);
    page.absoluteWidth = IntField(setting, E::TifScaleAbsWidth);
    page.faxXDpi = IntField(setting, E::TifScaleXdpi);
    page.faxYDpi = IntField(setting, E::TifScaleYdpi);
    page.noScaleUp = BoolField(setting, E::TifNoScaleUp);
    return options;
}

// PDF and DOC go to external programs, which choose the printer themselves: no SetPtr/ReSetPtr.
bool IsExternal(const FileType& type) {
    // These names must stay in step with PrintExternal, which tells the two apart.
    return std::strcmp(type.name, "PDF") == 0 || std::strcmp(type.name, "DOC") == 0;
}

// Call only after IsExternal has accepted the type, since anything other than PDF is handled as
// DOC. The printer setting is passed on as raw text, and finding the printer it names is left to
// the callee.
bool PrintExternal(EngineContext& context, const FileType& type, SettingsLLEntry& setting,
                   const std::string& lockedPath, const std::string& displayPath) {
    const std::string printerName = TextField(setting, type.printer);
    if (std::strcmp(type.name, "PDF") == 0) {
        return PrintPDF(context, printerName, lockedPath, displayPath);
    }
    return PrintDOC(context, WordApplication::Shared(), printerName, lockedPath, displayPath);
}

}  // namespace

// The answer depends on the type alone; the setting is not consulted.
bool HasEngine(const FileType& type, SettingsLLEntry& /*setting*/) {
    return IsTiff(type) || IsTxt(type) || IsRtf(type) || IsHtml(type) || IsExternal(type) ||
           FindImageType(type) != nullptr;
}

JobOutcome PrintQueuedFile(EngineContext& context, const FileType& type, SettingsLLEntry& setting,
                           const std::string& lockedPath, const std::string& displayPath) {
    // Comes before PrinterOf and SetPtr, so an external job leaves the shared printer's set-up
    // untouched.
    if (IsExternal(type)) {
        return PrintExternal(context, type, setting, lockedPath, displayPath) ? JobOutcome::Printed
                                                                              : JobOutcome::Failed;
    }
    const ImageType* image = FindImageType(type);
    // Turns unknown types away before the printer is set up, and guarantees that the final else
    // below can only mean TIFF.
    if (image == nullptr && !IsTiff(type) && !IsTxt(type) && !IsRtf(type) && !IsHtml(type)) {
        return JobOutcome::Failed;
    }
    // Starts as false so that an exception from the set-up or the engine ends as Failed. It is
    // assigned before ReSetPtr runs, so an exception from ReSetPtr writes an error line but a
    // document already delivered still counts as Printed.
    bool printed = false;
    try {
        Printer& printer = PrinterOf(context);
        DynString printerName;
        setting.GetField(type.printer, printerName);
        // A type without a colour field prints in colour; the field is read only where one exists.
        const bool color = type.color == FileType::kNone || BoolField(setting, type.color);
        // Has to precede the engine call, which prints with the paper, orientation and colour
        // chosen here.
        SetPtr(printer, context.errors, printerName.Text(), IntField(setting, type.orientation),
               IntField(setting, type.width), IntField(setting, type.height), color,
               BoolField(setting, type.paperSize));
        if (image != nullptr) {
            // The table row supplies both the function and the fields to read, so the five image
            // types share this one call.
            printed = image->entry(context, lockedPath, displayPath, IntField(setting, image->printMode),
                         IntField(setting, image->imageWidth), IntField(setting, image->imageHeight));
        } else if (IsTxt(type)) {
            printed = PrintTXT(context, lockedPath, displayPath, TextField(setting, E::TxtFontName),
                     IntField(setting, E::TxtFontSize), BoolField(setting, E::TxtFontBold),
                     BoolField(setting, E::TxtFontItalic), IntField(setting, E::TxtResizing));
        } else if (IsHtml(type)) {
            printed = PrintHTML(context, lockedPath, displayPath, HtmlOptionsOf(setting));
        } else if (IsRtf(type)) {
            printed = PrintRTF(context, lockedPath, displayPath, IntField(setting, E::RtfResizing),
                     IntField(setting, E::RTFTopMargin), IntField(setting, E::RTFBottomMargin),
                     IntField(setting, E::RTFLeftMargin), IntField(setting, E::RTFRightMargin));
        } else {
            printed = PrintTIFF(context, lockedPath, displayPath, TiffOptionsOf(setting));
        }
        ReSetPtr(printer, context.errors);
    } catch (const std::exception& e) {
        // Error lines carry the locked path, the file's actual name during the job, not the
        // display path.
        context.errors.WriteErrorLine(e.what(), lockedPath.c_str());
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", lockedPath.c_str());
    }
    return printed ? JobOutcome::Printed : JobOutcome::Failed;
}
