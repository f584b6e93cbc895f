// The frame of the tests that print through a printer object of their own: a scratch folder that is also
// the program folder (the built-in printer writes into its printed/), the error lines the engines write,
// the busy flag and the engine context. BuiltinPrinterTest selects the built-in PDF printer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "platform/printers.h"
#include "support/recording_errors.h"
#include "support/test_files.h"

class PrintingFixture : public testing::Test {
  protected:
    PrintingFixture() {
        context.programFolder = folder.Slashed();
        context.printer = &printer;
    }

    TempDir folder{"kelvane-engines"};
    bool busy = false;
    RecordingErrors errors{&busy};
    Printer printer;
    EngineContext context{errors, {}, busy};
};

class BuiltinPrinterTest : public PrintingFixture {
  protected:
    // The built-in printer with paper of widthMm x heightMm, portrait (0) or landscape (1).
    void SetPage(int widthMm, int heightMm, int orientation = 0) {
        SetPtr(printer, errors, kBuiltinPdfPrinter, orientation, widthMm, heightMm, true, true);
        ASSERT_TRUE(errors.lines.empty());
    }

    // The file the built-in printer wrote for a document titled `title`.
    std::string PrintedFile(const std::string& title, const char* suffix = "") const {
        return folder.Slashed() + "printed/" + PdfBaseName(title) + suffix + ".pdf";
    }
    // The file written for a queued file shown as `displayPath`.
    std::string PrintedFileOf(const std::string& displayPath, const char* suffix = "") const {
        return PrintedFile(kTitlePrefix + displayPath, suffix);
    }
};
