#include "engines/pdf_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engines/external_program.h"
#include "engines/pdf_file_name.h"
#include "engines/printer.h"
#include "engines/printer_error.h"
#include "platform/printers.h"

namespace {

constexpr int kLpTimeLimitMs = 30000;

// The printer a setting names, by the rule SelectPtr follows, without selecting it on the printer object:
// an installed name (compared exactly) as it is, anything else (and "default") as an empty name, meaning
// the default printer.
std::string InstalledPrinterNamed(Printer& printer, const std::string& name) {
    if (name != "default") {
        for (const std::string& installed : printer.Printers()) {
            if (installed == name) {
                return installed;
            }
        }
    }
    return {};
}

// lp's own words, on one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// What KelvanePDF does with a PDF: a copy in printed/, named as its own documents are.
void CopyToPrinted(const std::string& pdf, const std::string& title, const std::string& programFolder) {
    const std::string folder = programFolder + "printed";
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        throw PrinterError("Unable to create the folder " + folder);
    }
    std::string temporary = folder + "/.kelvane-print-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        throw PrinterError(std::string("Unable to create the print file: ") + std::strerror(errno));
    }
    ::close(fd);
    // The copy is made under a hidden name first, so that printed/ never shows half a file.
    QFile::remove(QString::fromStdString(temporary));
    if (!QFile::copy(QString::fromStdString(pdf), QString::fromStdString(temporary))) {
        QFile::remove(QString::fromStdString(temporary));
        throw PrinterError("Unable to copy the file into " + folder);
    }
    try {
        MoveToFreePdfName(temporary, folder, PdfBaseName(title));
    } catch (...) {
        QFile::remove(QString::fromStdString(temporary));
        throw;
    }
}

}  // namespace

void PrintPdfFile(EngineContext& context, const std::string& printerSetting, const std::string& pdf,
                  const std::string& title) {
    const std::string named = InstalledPrinterNamed(PrinterOf(context), printerSetting);
    const std::string printerName = named.empty() ? DefaultPrinterName() : named;
    if (printerName == kBuiltinPdfPrinter) {
        CopyToPrinted(pdf, title, context.programFolder);
        return;
    }
    std::vector<std::string> arguments{"lp", "-t", title};
    if (!named.empty()) {
        arguments.insert(arguments.end(), {"-d", named});
    }
    // After "--" lp takes every argument as a file, even one that starts with "-".
    arguments.insert(arguments.end(), {"--", pdf});
    const ExternalProgram::Result result = ExternalProgram::Run(arguments, kLpTimeLimitMs);
    if (!result.started) {
        throw PrinterError("Unable to start lp: " + OneLine(result.output));
    }
    if (result.timedOut) {
        throw PrinterError("lp did not finish within " + std::to_string(kLpTimeLimitMs / 1000) + " seconds");
    }
    if (result.exitCode != 0) {
        const std::string message = OneLine(result.output);
        throw PrinterError(message.empty() ? "lp failed with exit code " + std::to_string(result.exitCode)
                                           : message);
    }
}

bool PrintPDF(EngineContext& context, const std::string& printerSetting, const std::string& lockedPath,
              const std::string& displayPath) {
    try {
        PrintPdfFile(context, printerSetting, lockedPath, kTitlePrefix + displayPath);
        return true;
    } catch (const std::exception& e) {
        context.errors.WriteErrorLine(e.what(), lockedPath.c_str());
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", lockedPath.c_str());
    }
    return false;
}
