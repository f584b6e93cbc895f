// A dry run: one file printed as job processing would print it with a setting (the type its masks give
// it, the same engine entry, options, labels and title), but on the built-in printer and into one PDF
// file. The file itself is left alone: the engine prints a copy in a private temporary folder, and nothing
// is claimed, moved, deleted or logged; a page's pictures stay where they are.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_ll_entry.h"

struct DryRun {
    bool printed = false;
    std::string type;                // the file type the setting's masks gave the file
    int pages = -1;                  // of the PDF written
    std::vector<std::string> lines;  // the error lines the print wrote, "message (detail)"; why it failed
};

// Prints `file` with `setting` into `outputPdf`, which must not exist yet: the PDF is never written over
// another file. Needs a QGuiApplication (a QApplication for HTML pages).
DryRun PrintDryRun(SettingsLLEntry& setting, const std::string& file, const std::string& outputPdf);
