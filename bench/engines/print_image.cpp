// Prints one image file as job processing would (on A4 portrait, in colour, full page unless MODE says
// otherwise; image width and height 100) and writes the CUPS job id, or for KelvanePDF the file written, to
// standard output. Error lines go to standard error and make the exit status 1. Used by run-image-bench;
// the whole process is what is timed.
//
//   bench_print_image TYPE FILE PRINTER [MODE [PROGRAM_FOLDER]]
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "engines/image/image_geometry.h"
#include "settings/file_types.h"
#include "support/print_job.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TYPE FILE PRINTER [MODE [PROGRAM_FOLDER]]\n", argv[0]);
        return 2;
    }
    MakeOneShotApplication<QGuiApplication>(argc, argv);
    const FileType* type = FindFileType(argv[1]);
    if (type == nullptr) {
        std::fprintf(stderr, "unknown type %s\n", argv[1]);
        return 2;
    }
    SettingsLLEntry setting;
    setting.SetField(type->printer, argv[3]);
    setting.SetField(type->orientation, "0");
    setting.SetField(type->width, "210");
    setting.SetField(type->height, "297");
    setting.SetField(type->paperSize, "1");
    setting.SetField(type->color, "1");
    using E = SettingsLLEntry;
    const std::string mode = argc > 4 ? argv[4] : std::to_string(kFullPage);
    for (unsigned id :
         {E::BmpPrintMode, E::JpgPrintMode, E::PngPrintMode, E::GifPrintMode, E::WmfPrintMode}) {
        setting.SetField(id, mode.c_str());
    }
    for (unsigned id : {E::BmpImgWidth, E::BmpImgHeight, E::JpgImgWidth, E::JpgImgHeight, E::PngImgWidth,
                        E::PngImgHeight, E::GifImgWidth, E::GifImgHeight, E::WmfImgWidth, E::WmfImgHeight}) {
        setting.SetField(id, "100");
    }

    return PrintAsJobProcessingDoes(*type, setting, argv[2],
                                    argc > 5 ? std::string(argv[5]) + "/" : std::string("./"));
}
