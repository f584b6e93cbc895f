// Printer set-up around every print job: choosing the printer by name and changing its device settings
// (orientation, paper, colour) for one job, then putting them back. The changes live in this process's
// printer object only; a printer's own defaults in CUPS are never written.
#pragma once

#include <string>

#include "core/error_reporter.h"
#include "engines/job/printer.h"

// "default", and any name that is not installed (compared exactly, letter case included), select the system
// default printer. Reports nothing.
void SelectPtr(Printer& printer, const std::string& name);

// SelectPtr, saves the device settings into printer.Saved(), then sets the orientation (non-zero:
// landscape), the paper (when `setPaperSize`: a user size of widthMm x heightMm) and the colour mode. A
// failing step ends SetPtr with two error lines; what was already changed stays changed. Never throws.
void SetPtr(Printer& printer, ErrorReporter& errors, const std::string& name, int orientation, int widthMm,
            int heightMm, bool color, bool setPaperSize);

// Writes the settings saved by the last SetPtr back (orientation, paper, colour); the printer stays
// selected. A failure is two error lines. Never throws.
void ReSetPtr(Printer& printer, ErrorReporter& errors);
