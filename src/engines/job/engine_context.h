// State shared between job processing and the engines for one job: where failures and status go, the busy
// flag, the file-name footer, and the printer object to print through.
#pragma once

#include <functional>
#include <string>

#include "core/error_reporter.h"

class Printer;

// Every spooler document of the server is titled with this and the file's display path.
inline constexpr const char* kTitlePrefix = "DavodavOvi: ";

struct EngineContext {
    ErrorReporter& errors;                               // writes "message (detail)" lines to the error file
    std::function<void(const std::string&)> showStatus;  // status text ("Printing page.." etc.), may be empty
    bool& EngineBusy;                                    // set while an engine prints
    bool FilenameFooterOn = false;
    std::string FooterText{};
    std::string programFolder{};  // ends with "/"; KelvanePDF writes to programFolder + "printed/"
    Printer* printer = nullptr;   // the printer object; nullptr: Printer::Instance()
    std::string jobUser{};        // the CUPS job's requesting user (the file's owner); empty: the process's
};

// The printer the context prints through.
Printer& PrinterOf(EngineContext& context);
