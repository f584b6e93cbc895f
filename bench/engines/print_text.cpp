// Prints a plain-text file as job processing would, with a new setting's TXT options (A4 portrait, 10-point
// Courier New, no resizing) on PRINTER, and writes the CUPS job id, or for KelvanePDF the file written, to
// standard output. Error lines go to standard error and make the exit status 1. Used by run-text-bench,
// which times the whole process.
//
//   bench_print_text FILE PRINTER [PROGRAM_FOLDER]
#include <QGuiApplication>
#include <cstdio>
#include <string>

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
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE PRINTER [PROGRAM_FOLDER]\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    setting.SetField(SettingsLLEntry::TxtPrinter, argv[2]);

    StderrErrors errors;
    bool busy = false;
    EngineContext context{errors, {}, busy};
    context.programFolder = argc > 3 ? std::string(argv[3]) + "/" : std::string("./");
    PrintQueuedFile(context, *FindFileType("TXT"), setting, argv[1], argv[1]);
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
