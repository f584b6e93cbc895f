/*
 * Writes rasters as a fax-compressed TIFF, decodes such files back to rasters, and cuts the
 * compressed data of a page into lines. Open wraps the libtiff handle so that it is closed on
 * every way out, including a throw. Writing and decoding both convert between the raster's 1 =
 * white and the file's 0 = white. The line cutter bypasses the decoder: it takes the raw strip,
 * finds the EOL codes through MsbBits and repacks the bits between them with PackLsbFirst. It
 * relies on the writer having put a whole page into one strip.
 */
#include "g3_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using TiffPtr = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// TIFFOpen signals failure with a null pointer, which becomes an exception here so that callers
// can use the handle without testing it. TIFFClose is not run for a null handle.
TiffPtr Open(const std::string& path, const char* mode) {
    TiffPtr tif(TIFFOpen(path.c_str(), mode), &TIFFClose);
    if (!tif) {
        throw std::runtime_error("TIFFOpen failed: " + path);
    }
    return tif;
}

// Bits of a byte string, most significant bit first.
class MsbBits {
  public:
    // Keeps a reference and copies nothing, so the byte vector must outlive this object.
    explicit MsbBits(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::size_t Size() const { return bytes_.size() * 8; }
    // Bit 10, for example, lies in byte 1 and is reached with a shift of 7 - 2 = 5.
    bool operator[](std::size_t i) const { return (bytes_[i / 8] >> (7 - i % 8)) & 1; }

  private:
    const std::vector<std::uint8_t>& bytes_;
};

// Takes the half-open range from..to and moves its first bit to bit 0 of the first byte. The size
// rounds up, so 13 bits need (13 + 7) / 8 = 2 bytes, and the unused high bits of the last byte
// stay zero.
std::vector<std::uint8_t> PackLsbFirst(const MsbBits& bits, std::size_t from, std::size_t to) {
    std::vector<std::uint8_t> out((to - from + 7) / 8, 0);
    for (std::size_t i = from; i < to; ++i) {
        if (bits[i]) {
            out[(i - from) / 8] = static_cast<std::uint8_t>(out[(i - from) / 8] | 1 << ((i - from) % 8));
        }
    }
    return out;
}

}  // namespace

void WriteG3Tiff(const std::string& path, const std::vector<const BilevelRaster*>& pages, int x_dpi,
                 int y_dpi) {
    TiffPtr tif = Open(path, "w");
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const BilevelRaster& page = *pages[p];
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.Width()));
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.Height()));
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif.get(), TIFFTAG_GROUP3OPTIONS, 0);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif.get(), TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        // Makes the page a single strip. ReadG3LineRecords reads strip 0 alone and would miss
        // lines if a page were split.
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.Height()));
        TIFFSetField(tif.get(), TIFFTAG_XRESOLUTION, static_cast<float>(x_dpi));
        TIFFSetField(tif.get(), TIFFTAG_YRESOLUTION, static_cast<float>(y_dpi));
        TIFFSetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif.get(), TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif.get(), TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(p),
                     static_cast<std::uint16_t>(pages.size()));
        std::vector<std::uint8_t> line(static_cast<std::size_t>(page.BytesPerRow()));
        for (int y = 0; y < page.Height(); ++y) {
            const std::uint8_t* row = page.Row(y);
            for (std::size_t i = 0; i < line.size(); ++i) {
                line[i] = static_cast<std::uint8_t>(~row[i]);  // min-is-white: 0 is white
            }
            if (TIFFWriteScanline(tif.get(), line.data(), static_cast<std::uint32_t>(y), 0) < 0) {
                throw std::runtime_error("TIFFWriteScanline failed");
            }
        }
        // Finishes the page and starts an empty directory, which is why the tags are set again for
        // the next page.
        if (!TIFFWriteDirectory(tif.get())) {
            throw std::runtime_error("TIFFWriteDirectory failed");
        }
    }
}

std::vector<BilevelRaster> ReadTiffPages(const std::string& path) {
    TiffPtr tif = Open(path, "r");
    std::vector<BilevelRaster> pages;
    // Opening the file has already loaded the first directory, so the page is read before
    // TIFFReadDirectory moves on to the next.
    do {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // TIFFGetField leaves the variable untouched when the tag is absent, so this value is then
        // the default.
        std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
        TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
        BilevelRaster page(static_cast<int>(width), static_cast<int>(height));
        std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(tif.get())));
        for (std::uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif.get(), line.data(), y, 0) < 0) {
                throw std::runtime_error("TIFFReadScanline failed");
            }
            std::uint8_t* row = page.Row(static_cast<int>(y));
            for (int i = 0; i < page.BytesPerRow(); ++i) {
                // Min-is-white data is inverted to the raster's 1 = white; data of the other kind
                // already matches.
                row[i] =
                    photometric == PHOTOMETRIC_MINISWHITE ? static_cast<std::uint8_t>(~line[i]) : line[i];
            }
        }
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(tif.get()));
    return pages;
}

std::vector<std::vector<std::uint8_t>> ReadG3LineRecords(const std::string& path, int page) {
    TiffPtr tif = Open(path, "r");
    if (!TIFFSetDirectory(tif.get(), static_cast<tdir_t>(page))) {
        throw std::runtime_error("no such page");
    }
    std::uint32_t height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    // libtiff fills in a pointer to its own array, which belongs to the open file and must not be
    // freed here.
    std::uint64_t* sizes = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(sizes[0]));
    if (TIFFReadRawStrip(tif.get(), 0, raw.data(), static_cast<tmsize_t>(raw.size())) < 0) {
        throw std::runtime_error("TIFFReadRawStrip failed");
    }

    // An EOL is 11 zero bits and a 1; no run of codes holds as many zeros. Zeros in front of an EOL's
    // own 11 belong to the line before it and are kept there.
    const MsbBits bits(raw);
    std::vector<std::size_t> eol_ends;
    int zeros = 0;
    for (std::size_t i = 0; i < bits.Size(); ++i) {
        if (!bits[i]) {
            ++zeros;
            continue;
        }
        // Uses at least 11 rather than exactly 11, because zeros that end a line run on into the
        // EOL. The stored position is the first bit after the EOL's 1.
        if (zeros >= 11) {
            eol_ends.push_back(i + 1);
        }
        zeros = 0;
    }
    std::vector<std::vector<std::uint8_t>> lines;
    // The height bound keeps EOL codes that follow the last line, such as a closing series, from
    // being counted as lines.
    for (std::size_t k = 0; k < eol_ends.size() && lines.size() < height; ++k) {
        const std::size_t from = eol_ends[k];
        // Subtracting 12 removes the next EOL, its 11 zeros and its 1. With EOLs ending at bits 12
        // and 52 the line covers bits 12 to 39; with 12 and 24 it is empty. After the last EOL the
        // line runs to the end of the strip.
        const std::size_t to = k + 1 < eol_ends.size() ? eol_ends[k + 1] - 12 : bits.Size();
        lines.push_back(PackLsbFirst(bits, from, std::max(from, to)));
    }
    return lines;
}
