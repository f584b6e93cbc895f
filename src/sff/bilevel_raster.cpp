/*
 * Sizes a raster and allocates its rows zeroed, rejecting negative sizes before any member is set.
 */
#include "sff/bilevel_raster.h"

#include <stdexcept>

BilevelRaster::BilevelRaster(int width, int height) {
    if (width < 0 || height < 0) {
        throw std::length_error("BilevelRaster: negative size");
    }
    width_ = width;
    height_ = height;
    // Widened to 64 bits so that adding 7 cannot overflow near the largest int; a width of 9 gives
    // 2 bytes.
    bytes_per_row_ = static_cast<int>((static_cast<std::int64_t>(width) + 7) / 8);
    data_.assign(static_cast<std::size_t>(bytes_per_row_) * static_cast<std::size_t>(height), 0);
}
