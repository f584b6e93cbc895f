// What a PDF file must be before it goes to a printer or into printed/: readable, complete and with at
// least one page. A document the printer object drew is held to the letter (nothing cut off, every page it
// began is there); a PDF file someone dropped may need the repairs every PDF reader makes, but an empty,
// unreadable or cut file, or one without pages, is refused rather than printed as nothing.
#pragma once

#include <string>

enum class PdfCheck {
    Drawn,    // written by this program: any damage, even one a reader could repair, is a failure
    Dropped,  // from outside: what a reader repairs by itself passes
};

// The number of pages of the PDF file `path` (a symbolic link is not followed). Throws PrinterError, its
// message saying what is wrong, when the file is empty, cannot be read, is damaged or cut off, or has no
// pages.
int CheckedPdfPages(const std::string& path, PdfCheck check);
