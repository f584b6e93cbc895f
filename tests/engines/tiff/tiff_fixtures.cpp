/*
 * Builds TIFF and SFF sample files and can damage a finished TIFF in place. Drawing functions
 * return a QImage; callers wrap such images in page records for the TIFF writer, which turns each
 * record into one directory, while the SFF writer draws its own text pages and encodes them
 * through a builder. Two converters move bilevel rows between QImage and BilevelRaster. The noise
 * seeds are constants and the text seeds are passed in or derived from the page index, and no
 * state is kept between calls.
 */
#include "tiff_fixtures.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sff_builder.h"
#include "text_page.h"

// Each pass of the page loop sets the tags, writes the rows from top to bottom and then closes the
// directory. An error while writing rows or a directory closes the handle before throwing, because
// TIFF* has no destructor to do it.
void WriteTiff(const std::string& path, const std::vector<FixturePage>& pages) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    const auto page_count = static_cast<uint16_t>(pages.size());
    for (size_t n = 0; n < pages.size(); ++n) {
        const FixturePage& page = pages[n];
        const bool bilevel = page.pixels.format() == QImage::Format_Mono;
        const bool grey = page.pixels.format() == QImage::Format_Grayscale8;
        // Stays null for bilevel and grey pages, which are read straight from page.pixels; the row
        // loop tests isNull() to choose its source. RGB888 gives three bytes per pixel in R, G, B
        // order, matching the contiguous three-sample layout declared below.
        const QImage rgb = bilevel || grey ? QImage() : page.pixels.convertToFormat(QImage::Format_RGB888);
        const int width = page.pixels.width();
        const int height = page.pixels.height();
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(n), page_count);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, bilevel || grey ? 1 : 3);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                     page.rowsPerStrip != 0 ? page.rowsPerStrip : static_cast<uint32_t>(height));
        TIFFSetField(tiff, TIFFTAG_FILLORDER, page.fillOrder);
        if (bilevel || grey) {
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                         page.minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        } else {
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
        // Group 3 options and JPEG quality belong to their codecs, so libtiff accepts them only
        // once TIFFTAG_COMPRESSION has selected that codec.
        if (page.compression == COMPRESSION_CCITTFAX3) {
            TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, page.group3Options);
        }
        if (page.compression == COMPRESSION_JPEG) {
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 75);
        }
        if (page.xResolution > 0) {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.xResolution));
        }
        if (page.yResolution > 0) {
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.yResolution));
        }
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.unit);
        std::vector<uint8_t> row;
        for (int y = 0; y < height; ++y) {
            const uint8_t* source = rgb.isNull() ? page.pixels.constScanLine(y) : rgb.constScanLine(y);
            // Counts only the bytes that hold pixels, since QImage pads scan lines to a multiple
            // of four. A bilevel row 10 pixels wide takes (10 + 7) / 8 = 2 bytes here, though its
            // scan line occupies 4.
            const size_t bytes = bilevel ? (width + 7) / 8 : static_cast<size_t>(width) * (grey ? 1 : 3);
            // A private copy lets the inversion below change the bytes while the caller's image
            // stays as it was.
            row.assign(source, source + bytes);
            // The image keeps black at 0 (bilevel) or dark at 0 (grey); min-is-white stores the opposite.
            if ((bilevel || grey) && page.minIsWhite) {
                for (uint8_t& b : row) {
                    b = static_cast<uint8_t>(~b);
                }
            }
            if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) != 1) {
                TIFFClose(tiff);
                throw std::runtime_error("cannot write a row of " + path);
            }
        }
        // Finishes this page and starts an empty directory, which is why the tags are set again
        // for each page.
        if (TIFFWriteDirectory(tiff) != 1) {
            TIFFClose(tiff);
            throw std::runtime_error("cannot write a page of " + path);
        }
    }
    TIFFClose(tiff);
}

namespace {

// Copies the bits unchanged, so a 0 bit in the raster shows as black through the colour table.
// Rows go one at a time because QImage may pad its lines beyond BytesPerRow().
QImage FromRaster(const BilevelRaster& raster) {
    QImage image(raster.Width(), raster.Height(), QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < raster.Height(); ++y) {
        std::memcpy(image.scanLine(y), raster.Row(y), static_cast<size_t>(raster.BytesPerRow()));
    }
    return image;
}

// The reverse of FromRaster; `mono` must be Format_Mono, as its packed bytes are copied without
// conversion or a look at its colour table.
BilevelRaster ToRaster(const QImage& mono) {
    BilevelRaster raster(mono.width(), mono.height());
    for (int y = 0; y < mono.height(); ++y) {
        std::memcpy(raster.Row(y), mono.constScanLine(y), static_cast<size_t>(raster.BytesPerRow()));
    }
    return raster;
}

}  // namespace

QImage BilevelPage(int width, int height, int barWidth) {
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // In an indexed image, fill and setPixel take colour table indexes: 1 is white and 0 is black.
    image.fill(1);
    for (int y = 0; y < height; ++y) {
        // The bar is cut to the page width, so a bar of 8 on a page 5 wide paints 5 columns.
        for (int x = 0; x < std::min(barWidth, width); ++x) {
            image.setPixel(x, y, 0);
        }
    }
    return image;
}

QImage TextPage(int width, int height, uint32_t seed) {
    return FromRaster(MakeTextPage(width, height, seed));
}

QImage GreyPage(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The ramp runs from 0 at the left to 255 at the right, plus noise of 0 to 31, and the
            // mask wraps sums above 255: 255 + 31 = 286 is stored as 30. The max() avoids dividing
            // by zero when the width is 1.
            row[x] = static_cast<uint8_t>((x * 255 / std::max(width - 1, 1) + random.bounded(32)) & 0xFF);
        }
    }
    return image;
}

QImage ColourPage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(13);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The random value supplies red, green and blue; the OR forces the top byte to opaque
            // alpha.
            image.setPixel(x, y, random.generate() | 0xFF000000u);
        }
    }
    return image;
}

void WriteSff(const std::string& path, const std::vector<bool>& fineLines, int lines) {
    SffBuilder builder;
    for (size_t i = 0; i < fineLines.size(); ++i) {
        builder.Page(1728, fineLines[i] ? 1 : 0)
            .Rows(ToRaster(TextPage(1728, lines, static_cast<uint32_t>(i + 1))));
    }
    const std::vector<uint8_t> bytes = builder.Build();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both opening
    // and writing.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Uses libtiff only to locate strip 0, then edits the raw file bytes. The directory and file size
// stay unchanged, so the damage is confined to the strip's data. The caller keeps firstThird +
// thirds at 3 or less to stay inside the strip.
bool FillStrip(const std::string& path, int page, char fill, int firstThird, int thirds) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) {
        return false;
    }
    const bool found = TIFFSetDirectory(tiff, static_cast<tdir_t>(page)) == 1;
    const uint64_t offset = found ? TIFFGetStrileOffset(tiff, 0) : 0;
    const uint64_t length = found ? TIFFGetStrileByteCount(tiff, 0) : 0;
    TIFFClose(tiff);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!found || length == 0 || offset + length > bytes.size()) {
        return false;
    }
    // With a strip of 100 bytes, firstThird 1 and thirds 1, filling starts 100 * 1 / 3 = 33 bytes
    // in and covers 33 bytes; the defaults cover all 100.
    std::fill_n(bytes.begin() + static_cast<long>(offset + length * firstThird / 3), length * thirds / 3,
                fill);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}
