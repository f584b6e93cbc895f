// A structured fax file and the list of its pages. Setting the file name lists the pages, reading
// each page's records once without decoding them; a page decodes when its bitmap is first asked for.
// The file is opened only while the pages are listed.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "sff/sff_graphic.h"

class TSFFFile {
  public:
    static constexpr std::size_t kDocumentHeaderSize = 20;

    TSFFFile() = default;
    virtual ~TSFFFile() = default;

    TSFFFile(const TSFFFile&) = delete;
    TSFFFile& operator=(const TSFFFile&) = delete;

    // Does nothing when `name` is the current name. Otherwise clears the page list, keeps the name
    // and, when it names an existing regular file, lists its pages. Throws ESFF(SSFFInvalidFile) for a
    // malformed file and std::ios_base::failure when the file cannot be opened or ends inside its
    // document header or between pages; the pages listed before a failure stay in the list.
    void SetFilename(const std::string& name);
    const std::string& GetFilename() const { return filename_; }

    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    // The page at a 0-based index, or nullptr outside 0 .. GetPageCount() - 1. Owned by this file.
    TSFFGraphic* GetGraphics(int index) const;

    // The document header as read by the last listing.
    const std::array<std::uint8_t, kDocumentHeaderSize>& GetHeader() const { return header_; }

    void ClearPageList() { pages_.clear(); }

  protected:
    // The stream the pages are listed from: the named file, opened read-only.
    virtual std::unique_ptr<std::istream> CreateStream() const;

    // Lists the pages of CreateStream() into the page list.
    void ScanPages();

  private:
    std::string filename_;
    std::array<std::uint8_t, kDocumentHeaderSize> header_{};
    std::vector<std::unique_ptr<TSFFGraphic>> pages_;
};
