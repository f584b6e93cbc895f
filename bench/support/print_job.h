// What the whole-process benchmark drivers share: the application object of a one-shot print, error lines
// to standard error, and printing one file the way job processing does, reporting what it became.
#pragma once

#include <cstdio>
#include <string>

#include "core/error_reporter.h"
#include "engines/job/engine_table.h"
#include "engines/job/printer.h"

// The application object, made for the rest of the process and never destroyed, as the tests make theirs
// (tests/support/qt_application.h); the printer object outlives it anyway. Destroying it would have Qt's
// font database set fontconfig up, reading every font cache, only to tear it down again: about 20 ms at the
// end of a print that drew no text, paid once by the server but by every one-shot process.
template <class App>
App& MakeOneShotApplication(int& argc, char** argv) {
    return *new App(argc, argv);
}

class StderrErrors : public ErrorReporter {
  public:
    void WriteErrorLine(const char* message, const char* detail) override {
        std::fprintf(stderr, "%s (%s)\n", message, detail);
        ++count;
    }
    int count = 0;
};

// Prints `file` with `setting` through its type's engine entry, with `programFolder` (ending in "/") as the
// program folder, and writes the CUPS job id, or for KelvanePDF the file written, to standard output. The
// process's exit status: 0, or 1 after error lines (written to standard error).
inline int PrintAsJobProcessingDoes(const FileType& type, SettingsLLEntry& setting, const std::string& file,
                                    const std::string& programFolder) {
    StderrErrors errors;
    bool busy = false;
    EngineContext context{errors, {}, busy};
    context.programFolder = programFolder;
    PrintQueuedFile(context, type, setting, file, file);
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
