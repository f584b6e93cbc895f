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

#include "core/error_reporter.h"
#include "engines/job/engine_table.h"
#include "engines/job/printer.h"
#include "settings/file_types.h"
#include "settings/setting_fields.h"

namespace {

class StderrErrors : public ErrorReporter {
  public:
    void WriteErrorLine(const char* message, const char* detail) override {
        std::fprintf(stderr, "%s (%s)\n", message, detail);
        ++count;
    }
    int count = 0;
};

}  // namespace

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
    QGuiApplication application(argc, argv);
    using E = SettingsLLEntry;
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    setting.SetField(E::TifPrinter, args[1].c_str());
    setting.SetField(E::MaxDeskew, args.size() > 2 ? args[2].c_str() : "0");
    setting.SetField(E::IsSFF, sff ? "1" : "0");
    if (crop) {
        setting.SetField(E::TifCropTop, "1");
    }

    StderrErrors errors;
    bool busy = false;
    EngineContext context{errors, {}, busy};
    context.programFolder = args.size() > 3 ? args[3] + "/" : std::string("./");
    PrintQueuedFile(context, *FindFileType("TIFF"), setting, args[0], args[0]);
    if (errors.count > 0) {
        return 1;
    }
    const Printer& printer = Printer::Instance();
    if (printer.IsBuiltinPdf()) {
        std::printf("%s\n", printer.LastPdfFile().c_str());
    } else {
        std::printf("%d\n", printer.LastJobId());
    }
    return 0;
}
