// Prints a TIFF (or, with --sff, an SFF) file as job processing would, with a new setting's TIFF options
// (A4 portrait, full page, nothing skipped or corrected) on PRINTER, and writes the CUPS job id, or for
// KelvanePDF the file written, to standard output. MAX_DESKEW (default 0, as in a new setting) turns
// deskewing on; --crop removes the top pixel row, so that every page's pixels change. Error lines go to
// standard error and make the exit status 1. Used by run-tiff-bench, which times the whole process.
//
//   bench_print_tiff FILE PRINTER [MAX_DESKEW [PROGRAM_FOLDER]] [--sff] [--crop]
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/file_types.h"
#include "settings/setting_fields.h"
#include "support/print_job.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    bool sff = false;
    bool crop = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sff") == 0) {
            sff = true;
        } else if (std::strcmp(argv[i], "--crop") == 0) {
            crop = true;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s FILE PRINTER [MAX_DESKEW [PROGRAM_FOLDER]] [--sff] [--crop]\n",
                     argv[0]);
        return 2;
    }
    MakeOneShotApplication<QGuiApplication>(argc, argv);
    using E = SettingsLLEntry;
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    setting.SetField(E::TifPrinter, args[1].c_str());
    setting.SetField(E::MaxDeskew, args.size() > 2 ? args[2].c_str() : "0");
    setting.SetField(E::IsSFF, sff ? "1" : "0");
    if (crop) {
        setting.SetField(E::TifCropTop, "1");
    }

    return PrintAsJobProcessingDoes(*FindFileType("TIFF"), setting, args[0],
                                    args.size() > 3 ? args[3] + "/" : std::string("./"));
}
