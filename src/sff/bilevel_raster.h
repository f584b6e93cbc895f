// A black-and-white raster of our own, 1 bit per pixel: rows top to bottom, the leftmost pixel in
// the most significant bit of a row's first byte, 1 = white and 0 = black. Every row starts on a
// byte boundary; the bits past the width in a row's last byte carry no pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BilevelRaster {
  public:
    BilevelRaster() = default;
    // All pixels black. Throws std::length_error for a negative size.
    BilevelRaster(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BytesPerRow() const { return bytes_per_row_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // Resolution in dots per inch as the source states it; 0 when the source states none.
    int XResolution() const { return x_dpi_; }
    int YResolution() const { return y_dpi_; }
    void SetResolution(int x_dpi, int y_dpi) {
        x_dpi_ = x_dpi;
        y_dpi_ = y_dpi;
    }

    const std::uint8_t* Row(int y) const {
        return data_.data() + static_cast<std::size_t>(y) * bytes_per_row_;
    }
    std::uint8_t* Row(int y) { return data_.data() + static_cast<std::size_t>(y) * bytes_per_row_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }

    bool IsWhite(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }

  private:
    int width_ = 0;
    int height_ = 0;
    int bytes_per_row_ = 0;
    int x_dpi_ = 0;
    int y_dpi_ = 0;
    std::vector<std::uint8_t> data_;
};
