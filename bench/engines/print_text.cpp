// Prints a plain-text file as job processing would, with a new setting's TXT options (A4 portrait, 10-point
// Courier New, no resizing) on PRINTER, and writes the CUPS job id, or for KelvanePDF the file written, to
// standard output. Error lines go to standard error and make the exit status 1. Used by run-text-bench,
// which times the whole process.
//
//   bench_print_text FILE PRINTER [PROGRAM_FOLDER]
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "settings/file_types.h"
#include "settings/setting_fields.h"
#include "support/print_job.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE PRINTER [PROGRAM_FOLDER]\n", argv[0]);
        return 2;
    }
    MakeOneShotApplication<QGuiApplication>(argc, argv);
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    setting.SetField(SettingsLLEntry::TxtPrinter, argv[2]);

    return PrintAsJobProcessingDoes(*FindFileType("TXT"), setting, argv[1],
                                    argc > 3 ? std::string(argv[3]) + "/" : std::string("./"));
}
