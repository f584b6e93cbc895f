// Turns the raw records of one SFF page into its bitmap: white-line records, MH line records and
// user information, with every line written twice on pages of 98 lines per inch.
#pragma once

#include <cstddef>

#include "sff/bilevel_raster.h"
#include "sff/sff_image.h"

// Largest raster DecompressSFFPage builds by default. A real fax page needs well under a megabyte;
// the limit only stops a hostile file from asking for gigabytes with a few white-line records.
inline constexpr std::size_t kSFFMaxRasterBytes = std::size_t{256} << 20;

// The page's bitmap: width = line length, height = line count (twice that for vertical code 0),
// resolution as the page header states it. A page of 0 lines gives an empty raster. Throws ESFF:
// SSFFEmptyImage for a page with lines but no bytes, SSFFIllegalLineCoding for a user-information
// record of length 0, SSFFPageTooLarge above max_bytes, and the errors of DecodeMHLine.
BilevelRaster DecompressSFFPage(const TSFFImage& image, std::size_t max_bytes = kSFFMaxRasterBytes);
