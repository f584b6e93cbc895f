// Writes the benchmark's fax file: PAGES text-like pages of 1728 x 2200 pixels at 204 x 196 dpi, Group 4,
// one strip per page, min-is-white, as fax servers store them. KIND "glyphs" (the default) takes the test
// fixtures' pages of glyph-like strokes; "font" renders lines of words in Liberation Serif, whose edges are
// less regular and compress less well. The same arguments give the same file.
//
//   bench_make_fax_tiff PAGES FILE [glyphs|font]
#include <tiffio.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text_page.h"

namespace {

constexpr int kWidth = 1728;
constexpr int kHeight = 2200;

// Rows of one page with 1 = white, most significant bit first.
using Page = std::vector<std::vector<std::uint8_t>>;

Page FromRaster(const BilevelRaster& raster) {
    Page page;
    for (int y = 0; y < raster.Height(); ++y) {
        page.emplace_back(raster.Row(y), raster.Row(y) + raster.BytesPerRow());
    }
    return page;
}

// About 10-point type at fax resolution: words drawn line by line from a fixed list in a fixed order.
Page FontPage(int seed) {
    static const char* const kWords[] = {"invoice", "the",      "payment", "of",       "account",
                                         "number",  "fax",      "page",    "total",    "due",
                                         "and",     "with",     "for",     "delivery", "order",
                                         "date",    "customer", "please",  "return",   "copy"};
    constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("Liberation Serif");
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (int y = 180; y < kHeight - 150; y += 42) {
        QString line;
        while (line.size() < 88) {
            state = state * 1103515245u + 12345u;
            line += kWords[(state >> 16) % kWordCount];
            line += ' ';
        }
        painter.drawText(140, y, line);
    }
    painter.end();
    const QImage mono =
        image.convertToFormat(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, Qt::ThresholdDither);
    Page page;
    for (int y = 0; y < kHeight; ++y) {
        page.emplace_back(mono.constScanLine(y), mono.constScanLine(y) + (kWidth + 7) / 8);
    }
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: %s PAGES FILE [glyphs|font]\n", argv[0]);
        return 2;
    }
    const int pages = std::atoi(argv[1]);
    const bool fonts = argc == 4 && std::strcmp(argv[3], "font") == 0;
    QGuiApplication application(argc, argv);
    // A handful of distinct pages, repeated: making 1,000 pages of text costs more than printing them.
    constexpr int kDistinct = 10;
    std::vector<Page> texts;
    texts.reserve(kDistinct);
    for (int i = 0; i < kDistinct; ++i) {
        texts.push_back(fonts ? FontPage(i + 1)
                              : FromRaster(MakeTextPage(kWidth, kHeight, static_cast<std::uint32_t>(i + 1))));
    }
    TIFF* tiff = TIFFOpen(argv[2], "w");
    if (tiff == nullptr) {
        return 1;
    }
    std::vector<std::uint8_t> row;
    for (int n = 0; n < pages; ++n) {
        const Page& page = texts[static_cast<size_t>(n % kDistinct)];
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, n, pages);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (int y = 0; y < kHeight; ++y) {
            // Min-is-white stores white as 0.
            row = page[static_cast<size_t>(y)];
            for (std::uint8_t& b : row) {
                b = static_cast<std::uint8_t>(~b);
            }
            if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) != 1) {
                return 1;
            }
        }
        if (TIFFWriteDirectory(tiff) != 1) {
            return 1;
        }
    }
    TIFFClose(tiff);
    return 0;
}
