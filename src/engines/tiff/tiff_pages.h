// The pages of a TIFF file read with libtiff. The file is opened once, without memory mapping, so that a
// long file does not add its size to the process; each page is decoded on its own. Bilevel pages come out
// at one bit per pixel, 8-bit grey pages as grey, everything else (palette, RGB, CMYK, YCbCr, other depths,
// tiles) through libtiff's RGBA reader. For a PDF, a page stored as one strip of Group 3 or Group 4 data is
// handed out as that data, undecoded.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "engines/tiff/page_source.h"

// The largest page raster a TIFF page may decode into, as for SFF pages: a larger page is refused before
// it is decoded.
inline constexpr uint64_t kMaxTiffRasterBytes = uint64_t{256} << 20;

typedef struct tiff TIFF;

class TiffPages : public PageSource {
  public:
    // Opens the file and counts its pages. Throws std::runtime_error when the file cannot be opened, is not
    // a TIFF or has no pages.
    explicit TiffPages(const std::string& path);
    ~TiffPages() override;
    TiffPages(const TiffPages&) = delete;
    TiffPages& operator=(const TiffPages&) = delete;

    int PageCount() const override { return count_; }

    // The page's resolution: XResolution and YResolution rounded to whole dots per inch, converted from
    // centimetres when ResolutionUnit says so, 0 when a tag is missing. Throws std::runtime_error with
    // libtiff's message when the page cannot be decoded.
    WorkingPage Load(int pageNumber) override { return Read(pageNumber, false); }
    // A single-strip Group 3 or Group 4 page comes as its stored data, its pixels decoded on demand; its
    // codes are checked (`verify`) when the data is passed through, so that a damaged page fails as it
    // would when decoded.
    WorkingPage LoadForPdf(int pageNumber) override { return Read(pageNumber, true); }

  private:
    WorkingPage Read(int pageNumber, bool stored);
    // The current page's CCITT data as the PDF takes it, when the page can be passed through.
    PdfImage StoredFaxData(uint32_t width, uint32_t height, uint16_t compression, uint16_t photometric);
    // Fails the page when its CCITT codes do not decode cleanly, without making pixels.
    void CheckFaxCodes(int pageNumber);
    static int OnMessage(TIFF* tiff, void* self, const char* module, const char* format, va_list args);
    [[noreturn]] void Fail(int pageNumber, const std::string& what);

    TIFF* tiff_ = nullptr;
    int count_ = 0;
    std::string lastError_;
    std::vector<uint8_t> scanline_;  // reused by CheckFaxCodes
};
