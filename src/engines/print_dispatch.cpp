#include "engines/print_dispatch.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/dyn_string.h"
#include "engines/image_engine.h"
#include "engines/printer_setup.h"

namespace {

using E = SettingsLLEntry;
using ImageEntry = void (*)(EngineContext&, const std::string&, const std::string&, int, int, int);

// The image types with the setting fields of their engine options.
struct ImageType {
    const char* name;
    unsigned printMode;
    unsigned imageWidth;
    unsigned imageHeight;
    ImageEntry entry;
};

const ImageType kImageTypes[] = {
    {"BMP", E::BmpPrintMode, E::BmpImgWidth, E::BmpImgHeight, PrintBMP},
    {"JPG", E::JpgPrintMode, E::JpgImgWidth, E::JpgImgHeight, PrintJPG},
    {"PNG", E::PngPrintMode, E::PngImgWidth, E::PngImgHeight, PrintPNG},
    {"GIF", E::GifPrintMode, E::GifImgWidth, E::GifImgHeight, PrintGIF},
    {"WMF", E::WmfPrintMode, E::WmfImgWidth, E::WmfImgHeight, PrintWMF},
};

const ImageType* FindImageType(const FileType& type) {
    for (const ImageType& image : kImageTypes) {
        if (std::strcmp(image.name, type.name) == 0) {
            return &image;
        }
    }
    return nullptr;
}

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

}  // namespace

bool HasEngine(const FileType& type, SettingsLLEntry& /*setting*/) {
    return FindImageType(type) != nullptr;
}

void PrintQueuedFile(EngineContext& context, const FileType& type, SettingsLLEntry& setting,
                     const std::string& lockedPath, const std::string& displayPath) {
    const ImageType* image = FindImageType(type);
    if (image == nullptr) {
        return;
    }
    try {
        Printer& printer = PrinterOf(context);
        DynString printerName;
        setting.GetField(type.printer, printerName);
        const bool color = type.color == FileType::kNone || BoolField(setting, type.color);
        SetPtr(printer, context.errors, printerName.Text(), IntField(setting, type.orientation),
               IntField(setting, type.width), IntField(setting, type.height), color,
               BoolField(setting, type.paperSize));
        image->entry(context, lockedPath, displayPath, IntField(setting, image->printMode),
                     IntField(setting, image->imageWidth), IntField(setting, image->imageHeight));
        ReSetPtr(printer, context.errors);
    } catch (const std::exception& e) {
        context.errors.WriteErrorLine(e.what(), lockedPath.c_str());
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", lockedPath.c_str());
    }
}
