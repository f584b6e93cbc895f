// Synthetic text-like fax pages for tests and benchmarks: margins, lines of words made of glyph-like
// black strokes, paragraph gaps. Deterministic for a given seed on every platform.
#pragma once

#include <cstdint>

#include "sff/bilevel_raster.h"

// A white page of width x height pixels (1 = white) with text-like black marks.
BilevelRaster MakeTextPage(int width, int height, std::uint32_t seed);

// Sets pixels [x, x + count) of row y to black.
void PaintBlack(BilevelRaster& raster, int y, int x, int count);
