// libtiff on the test side: writes pages as a multi-page TIFF with CCITT Group 3 one-dimensional
// compression, reads pages back through libtiff's own decoder, and cuts a page's raw G3 data at its
// EOL codes into the MH data of each line, the way an SFF line record holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sff/bilevel_raster.h"

// One strip per page, GROUP3OPTIONS 0 (1-D, no fill bits), min-is-white, most significant bit first.
void WriteG3Tiff(const std::string& path, const std::vector<const BilevelRaster*>& pages, int x_dpi = 204,
                 int y_dpi = 196);

// Every page of a bilevel TIFF decoded by libtiff, as rasters with 1 = white.
std::vector<BilevelRaster> ReadTiffPages(const std::string& path);

// The lines of page `page` of a TIFF written by WriteG3Tiff, taken from its raw strip: the bits
// between consecutive EOL codes, repacked least significant bit first. At most `height` lines.
std::vector<std::vector<std::uint8_t>> ReadG3LineRecords(const std::string& path, int page);
