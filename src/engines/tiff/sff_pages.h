// The pages of a structured fax file (SFF) through the reader in src/sff: the file is listed once when it is
// opened (page records only), each page decoded when it is loaded and not kept afterwards.
#pragma once

#include <string>

#include "engines/tiff/page_source.h"
#include "sff/sff_file.h"

class SffPages : public PageSource {
  public:
    // Lists the pages. Throws what the reader throws for a malformed or unreadable file.
    explicit SffPages(const std::string& path);
    SffPages(const SffPages&) = delete;
    SffPages& operator=(const SffPages&) = delete;

    int PageCount() const override { return file_.GetPageCount(); }

    // A one-bit page with the resolution of its page header: 203 (or 0) across, 98 or 196 (or 0) down;
    // pages of 98 lines per inch come with every line doubled. Throws the reader's decoding errors.
    WorkingPage Load(int pageNumber) override;

  private:
    TSFFFile file_;
};

// What printing makes of a loaded SFF page: a colour copy, which carries no resolution and so takes the
// display's, and which is never deskewed. Its pixels stay one-bit black and white.
WorkingPage SffColourCopy(WorkingPage page, int displayDpiX, int displayDpiY);
