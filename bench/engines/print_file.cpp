// Prints one file of any type that has an engine, as job processing would, with a new setting's options for
// that type on PRINTER, and writes the CUPS job id, or for KelvanePDF the file written, to standard output.
// Error lines go to standard error and make the exit status 1. Used by run-edges-bench to time hostile
// documents (long words, long texts) as whole processes.
//
//   bench_print_file TYPE FILE PRINTER [PROGRAM_FOLDER]     (TYPE: TXT, RTF, HTML, TIFF, ...)
#include <QApplication>
#include <cstdio>
#include <string>

#include "settings/file_types.h"
#include "settings/setting_fields.h"
#include "support/print_job.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TYPE FILE PRINTER [PROGRAM_FOLDER]\n", argv[0]);
        return 2;
    }
    MakeOneShotApplication<QApplication>(argc, argv);
    const FileType* type = FindFileType(argv[1]);
    if (type == nullptr) {
        std::fprintf(stderr, "unknown type %s\n", argv[1]);
        return 2;
    }
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    setting.SetField(type->printer, argv[3]);
    return PrintAsJobProcessingDoes(*type, setting, argv[2],
                                    argc > 4 ? std::string(argv[4]) + "/" : std::string("./"));
}
