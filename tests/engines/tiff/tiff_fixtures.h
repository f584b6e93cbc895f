// TIFF and SFF fixtures made by code: multi-page TIFF files written with libtiff in the compressions a fax
// or scanner produces (Group 4, Group 3, none, LZW, JPEG), and text-like bilevel pages to put in them.
#pragma once

#include <tiffio.h>

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

struct FixturePage {
    // Format_Mono with black at 0 is written bilevel; Format_Grayscale8 as 8-bit grey; anything else as RGB.
    QImage pixels;
    uint16_t compression = COMPRESSION_CCITTFAX4;
    double xResolution = 204;  // tag value; 0 leaves the tag out
    double yResolution = 196;
    uint16_t unit = RESUNIT_INCH;
    bool minIsWhite = true;      // bilevel and grey pages: store 0 as white, as fax files do
    uint32_t group3Options = 0;  // Group 3 pages: GROUP3OPT_2DENCODING, GROUP3OPT_FILLBITS
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    uint32_t rowsPerStrip = 0;  // 0: the whole page in one strip
};

// Writes the pages as one file, one strip per page unless the page says otherwise. Throws std::runtime_error.
void WriteTiff(const std::string& path, const std::vector<FixturePage>& pages);

// A white bilevel page of width x height with a black bar of `barWidth` pixels on the left edge, so that a
// page can be told apart from another of the same size by what it shows.
QImage BilevelPage(int width, int height, int barWidth = 8);

// A text-like page (lines of glyph-like strokes, paragraph gaps) at one bit per pixel.
QImage TextPage(int width, int height, uint32_t seed);

// An 8-bit grey ramp with noise, and a colour page with noise: detail that any lossy step changes.
QImage GreyPage(int width, int height);
QImage ColourPage(int width, int height);

// A structured fax file of text-like pages of 1728 pixels; `fineLines` holds each page's vertical resolution
// code (true: 196 lines per inch, false: 98) and `lines` the number of scan lines per page.
// Damages a written file: overwrites part of the first strip of page `page` (counted from 0) with `fill`,
// `thirds` thirds of the strip from `firstThird` thirds into it (the whole strip by default). False when
// the page or its strip cannot be found.
bool FillStrip(const std::string& path, int page, char fill, int firstThird = 0, int thirds = 3);

void WriteSff(const std::string& path, const std::vector<bool>& fineLines, int lines);
