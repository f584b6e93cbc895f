// Pixel-by-pixel comparison of two rasters for test assertions. On a difference it names the first
// pixel that differs, which points at the run or line that decoded wrongly.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "sff/bilevel_raster.h"

inline testing::AssertionResult SamePixels(const BilevelRaster& actual, const BilevelRaster& expected) {
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        return testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height()
                                           << ", expected " << expected.Width() << "x" << expected.Height();
    }
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            if (actual.IsWhite(x, y) != expected.IsWhite(x, y)) {
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << (actual.IsWhite(x, y) ? "white" : "black");
            }
        }
    }
    return testing::AssertionSuccess();
}
