// The pages of a multi-page file as the TIFF engine walks them: how many there are, and one page decoded
// at a time. A source is opened once per job and never holds more than the page it hands out.
#pragma once

#include "engines/tiff/working_page.h"

class PageSource {
  public:
    virtual ~PageSource() = default;

    virtual int PageCount() const = 0;

    // Decodes page `pageNumber` (1-based, in file order) with the resolution the file states for it.
    // Throws std::exception with a message that says what failed.
    virtual WorkingPage Load(int pageNumber) = 0;

    // The same page for a PDF: a page whose stored data can go into the PDF as it is comes with that data
    // (WorkingPage::stored) and without its pixels, which are decoded only when asked for.
    virtual WorkingPage LoadForPdf(int pageNumber) { return Load(pageNumber); }
};
