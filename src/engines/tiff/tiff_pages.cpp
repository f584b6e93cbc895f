#include "engines/tiff/tiff_pages.h"

#include "engines/tiff/ccitt_image.h"

#include <tiffio.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// A resolution tag as whole dots per inch; 0 when it is missing or makes no sense.
int Resolution(TIFF* tiff, ttag_t tag, uint16_t unit) {
    float value = 0;
    if (TIFFGetField(tiff, tag, &value) != 1 || !std::isfinite(value) || value <= 0) {
        return 0;
    }
    const double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
    return dpi >= 1e6 ? 0 : static_cast<int>(std::lround(dpi));
}

bool IsGreyPhotometric(uint16_t photometric) {
    return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
}

// libtiff's CCITT decoders hand each decoded line to a fill routine as a list of run lengths (the
// TIFFTAG_FAXFILLFUNC pseudo tag); this one writes nothing, so that checking a page's codes costs the
// decoding alone, a third less than decoding into pixels.
using FaxFill = void (*)(unsigned char*, uint32_t*, uint32_t*, uint32_t);

void FillNothing(unsigned char*, uint32_t*, uint32_t*, uint32_t) {}

// Puts libtiff's own fill routine back however the check ends: the page may be decoded into pixels later.
class NoFill {
  public:
    explicit NoFill(TIFF* tiff) : tiff_(tiff) {
        set_ = TIFFGetField(tiff_, TIFFTAG_FAXFILLFUNC, &saved_) == 1 &&
               TIFFSetField(tiff_, TIFFTAG_FAXFILLFUNC, &FillNothing) == 1;
    }
    ~NoFill() {
        if (set_) {
            TIFFSetField(tiff_, TIFFTAG_FAXFILLFUNC, saved_);
        }
    }
    NoFill(const NoFill&) = delete;
    NoFill& operator=(const NoFill&) = delete;

  private:
    TIFF* tiff_;
    FaxFill saved_ = nullptr;
    bool set_ = false;
};

// Decodes every line of the current page's CCITT codes (libtiff checks them) into one reused row whose
// contents nobody reads. Empty when they decode cleanly, else what failed. `lastError` is where the
// handle's error handler writes: libtiff reports a bad code word there and still returns the line.
std::string CheckCcittCodes(TIFF* tiff, uint32_t height, std::string& lastError, std::vector<uint8_t>& row) {
    const NoFill noFill(tiff);
    row.resize(static_cast<size_t>(TIFFScanlineSize64(tiff)));
    lastError.clear();
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) != 1 || !lastError.empty()) {
            return "unable to decode row " + std::to_string(y);
        }
    }
    return {};
}

}  // namespace

TiffPages::TiffPages(const std::string& path) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffPages::OnMessage, this);
    // Warnings (unknown tags and the like) are not failures; they are dropped here.
    TIFFOpenOptionsSetWarningHandlerExtR(
        options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
    // "m": no memory mapping; pages are read through the file descriptor.
    tiff_ = TIFFOpenExt(path.c_str(), "rm", options);
    TIFFOpenOptionsFree(options);
    if (tiff_ == nullptr) {
        throw std::runtime_error(lastError_.empty() ? "Not a TIFF file" : lastError_);
    }
    count_ = static_cast<int>(TIFFNumberOfDirectories(tiff_));
    if (count_ <= 0) {
        TIFFClose(tiff_);
        throw std::runtime_error("The TIFF file has no pages");
    }
}

TiffPages::~TiffPages() {
    TIFFClose(tiff_);
}

int TiffPages::OnMessage(TIFF*, void* self, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string& last = static_cast<TiffPages*>(self)->lastError_;
    last = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
    return 1;  // handled: nothing goes to standard error
}

void TiffPages::Fail(int pageNumber, const std::string& what) {
    std::string message = "TIFF page " + std::to_string(pageNumber) + ": " + what;
    if (!lastError_.empty()) {
        message += " (" + lastError_ + ")";
    }
    throw std::runtime_error(message);
}

PdfImage TiffPages::StoredFaxData(uint32_t width, uint32_t height, uint16_t compression,
                                  uint16_t photometric) {
    uint32_t options = 0;
    CcittCoding coding;
    if (compression == COMPRESSION_CCITTFAX4) {
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_GROUP4OPTIONS, &options);
        coding.k = -1;
    } else {
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_GROUP3OPTIONS, &options);
        coding.k = (options & GROUP3OPT_2DENCODING) != 0 ? 1 : 0;
        coding.encodedByteAlign = (options & GROUP3OPT_FILLBITS) != 0;
    }
    // Uncompressed mode is not part of what PDF readers decode.
    if ((options & GROUP3OPT_UNCOMPRESSED) != 0 || TIFFIsTiled(tiff_) || TIFFNumberOfStrips(tiff_) != 1) {
        return {};
    }
    coding.blackIs1 = photometric == PHOTOMETRIC_MINISBLACK;
    const uint64_t size = TIFFGetStrileByteCount(tiff_, 0);
    constexpr uint64_t kLargest = 256u << 20;
    if (size == 0 || size > kLargest) {
        return {};
    }
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (TIFFReadRawStrip(tiff_, 0, data.data(), static_cast<tmsize_t>(size)) != static_cast<tmsize_t>(size)) {
        return {};
    }
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_FILLORDER, &fillOrder);
    if (fillOrder == FILLORDER_LSB2MSB) {
        TIFFReverseBits(reinterpret_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(size));
    }
    return CcittPdfImage(std::move(data), static_cast<int>(width), static_cast<int>(height), coding);
}

void TiffPages::CheckFaxCodes(int pageNumber) {
    // A damaged strip must fail here as it fails when decoded into pixels, not reach the printer.
    lastError_.clear();
    const tdir_t wanted = static_cast<tdir_t>(pageNumber - 1);
    if (TIFFCurrentDirectory(tiff_) != wanted && TIFFSetDirectory(tiff_, wanted) != 1) {
        Fail(pageNumber, "unable to read the page's directory");
    }
    uint32_t height = 0;
    TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
    const std::string failure = CheckCcittCodes(tiff_, height, lastError_, scanline_);
    if (!failure.empty()) {
        Fail(pageNumber, failure);
    }
}

WorkingPage TiffPages::Read(int pageNumber, bool stored) {
    lastError_.clear();
    if (pageNumber < 1 || pageNumber > count_) {
        Fail(pageNumber, "no such page");
    }
    // Going on to the next page reads one directory; going anywhere else walks the chain from the start.
    const tdir_t wanted = static_cast<tdir_t>(pageNumber - 1);
    const tdir_t current = TIFFCurrentDirectory(tiff_);
    const bool next = wanted > 0 && current == wanted - 1;
    if (current != wanted && (next ? TIFFReadDirectory(tiff_) : TIFFSetDirectory(tiff_, wanted)) != 1) {
        Fail(pageNumber, "unable to read the page's directory");
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t unit = RESUNIT_INCH;
    uint16_t extraSamples = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extraSamples, &extraTypes);
    if (TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        photometric = samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    }
    if (width == 0 || height == 0 || width > 1000000 || height > 1000000) {
        Fail(pageNumber, "the page has no usable size");
    }
    // A few bytes of header can declare a page of gigabytes: refuse it before any memory is taken. The
    // measure is the raster the page is decoded into (one bit per pixel for bilevel pages, else RGBA).
    const bool bilevelRaster = samplesPerPixel == 1 && bitsPerSample == 1;
    const uint64_t rasterBytes =
        static_cast<uint64_t>(width) * height / (bilevelRaster ? 8 : 1) * (bilevelRaster ? 1 : 4);
    if (rasterBytes > kMaxTiffRasterBytes) {
        Fail(pageNumber, "the page is too large to decode (" + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels)");
    }

    WorkingPage page;
    page.xDpi = Resolution(tiff_, TIFFTAG_XRESOLUTION, unit);
    page.yDpi = Resolution(tiff_, TIFFTAG_YRESOLUTION, unit);
    page.lossless = compression != COMPRESSION_JPEG && compression != COMPRESSION_OJPEG;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const bool grey = samplesPerPixel == 1 && IsGreyPhotometric(photometric);
    const bool invert = photometric == PHOTOMETRIC_MINISWHITE;

    if (stored && grey && bitsPerSample == 1 &&
        (compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTFAX3)) {
        page.stored = StoredFaxData(width, height, compression, photometric);
        if (!page.stored.IsEmpty()) {
            page.verify = [this, pageNumber] { CheckFaxCodes(pageNumber); };
            page.bitsPerPixel = 1;
            page.decode = [this, pageNumber] { return Read(pageNumber, false).pixels; };
            return page;
        }
    }

    if (grey && !TIFFIsTiled(tiff_) && (bitsPerSample == 1 || bitsPerSample == 8)) {
        const bool bilevel = bitsPerSample == 1;
        page.pixels = QImage(w, h, bilevel ? QImage::Format_Mono : QImage::Format_Grayscale8);
        if (page.pixels.isNull()) {
            Fail(pageNumber,
                 "out of memory for " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
        }
        if (bilevel) {
            page.pixels.setColorTable(kBilevelColours);
        }
        // libtiff writes whole scan lines straight into the image's rows.
        const uint64_t bytes = TIFFScanlineSize64(tiff_);
        if (bytes == 0 || bytes > static_cast<uint64_t>(page.pixels.bytesPerLine())) {
            Fail(pageNumber, "unexpected scan line size");
        }
        // Some decoders (CCITT's among them) report damaged data through the error handler and still
        // return the line: an error while decoding fails the page as a failed line does.
        lastError_.clear();
        for (int y = 0; y < h; ++y) {
            uint8_t* row = page.pixels.scanLine(y);
            if (TIFFReadScanline(tiff_, row, static_cast<uint32_t>(y), 0) != 1 || !lastError_.empty()) {
                Fail(pageNumber, "unable to decode row " + std::to_string(y));
            }
            // Bilevel pages keep black at 0; grey pages keep black at 0 as well.
            if (invert) {
                for (uint64_t i = 0; i < bytes; ++i) {
                    row[i] = static_cast<uint8_t>(~row[i]);
                }
            }
        }
        page.bitsPerPixel = page.pixels.depth();
        return page;
    }

    char message[1024] = "";
    if (TIFFRGBAImageOK(tiff_, message) != 1) {
        Fail(pageNumber, message);
    }
    // libtiff's RGBA raster is R, G, B, A in memory on every byte order, as QImage's RGBA8888.
    QImage rgba(w, h, QImage::Format_RGBA8888);
    if (rgba.isNull() || rgba.bytesPerLine() != static_cast<qsizetype>(w) * 4) {
        Fail(pageNumber, "out of memory for " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    }
    lastError_.clear();
    if (TIFFReadRGBAImageOriented(tiff_, width, height, reinterpret_cast<uint32_t*>(rgba.bits()),
                                  ORIENTATION_TOPLEFT, 0) != 1 ||
        !lastError_.empty()) {
        Fail(pageNumber, "unable to decode the page");
    }
    if (grey && bitsPerSample == 1) {
        page.pixels = rgba.convertToFormat(QImage::Format_Mono, kBilevelColours, Qt::ThresholdDither);
    } else if (grey && extraSamples == 0) {
        page.pixels = rgba.convertToFormat(QImage::Format_Grayscale8);
    } else {
        page.pixels = rgba.convertToFormat(extraSamples == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    }
    page.bitsPerPixel = page.pixels.depth();
    return page;
}
