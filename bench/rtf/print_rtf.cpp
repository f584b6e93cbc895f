// Prints RTF files through the rich-text engine as job processing would (A4 portrait on the built-in PDF
// printer, resizing 100, the documents' own margins), one after the other in one process, and writes one
// line per file: the file, the PDF written and the milliseconds it took. A last line gives the total.
// Error lines go to standard error. Used by run-rtf-fidelity.
//
//   bench_print_rtf PROGRAM_FOLDER FILE...
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "engines/job/printer.h"
#include "platform/printers.h"
#include "settings/file_types.h"
#include "support/print_job.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER FILE...\n", argv[0]);
        return 2;
    }
    MakeOneShotApplication<QGuiApplication>(argc, argv);
    const FileType& type = *FindFileType("RTF");
    SettingsLLEntry setting;
    using E = SettingsLLEntry;
    setting.SetField(type.printer, kBuiltinPdfPrinter);
    setting.SetField(type.orientation, "0");
    setting.SetField(type.width, "210");
    setting.SetField(type.height, "297");
    setting.SetField(type.paperSize, "1");
    setting.SetField(type.color, "1");
    setting.SetField(E::RtfResizing, "100");
    for (unsigned id : {E::RTFTopMargin, E::RTFBottomMargin, E::RTFLeftMargin, E::RTFRightMargin}) {
        setting.SetField(id, "-1");
    }

    StderrErrors errors;
    bool busy = false;
    EngineContext context{errors, {}, busy};
    context.programFolder = std::string(argv[1]) + "/";
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 2; i < argc; ++i) {
        const auto before = Clock::now();
        PrintQueuedFile(context, type, setting, argv[i], argv[i]);
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        std::printf("%s\t%s\t%.1f\n", argv[i], Printer::Instance().LastPdfFile().c_str(), ms);
    }
    std::printf("total\t-\t%.1f\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return 0;
}
