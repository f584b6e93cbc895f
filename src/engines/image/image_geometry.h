// Where a single image lands on the page: the image rectangle of each print mode as a pure function of the
// device's printable area and resolution and the image's pixel size and resolution. Device pixels
// throughout; the rectangle always starts at the top-left corner of the printable area.
#pragma once

#include <stdexcept>

// The print modes in the order of the setting's choice list.
enum PrintMode : int {
    kOriginalSize = 0,
    kFullPage = 1,
    kSpecificWidth = 2,
    kSpecificHeight = 3,
    kSpecificWidthAndHeight = 4,
    kStretchToPage = 5,
    kScaleByPercent = 6,
};

struct DeviceMetrics {
    int horzRes = 0;  // printable width, device pixels
    int vertRes = 0;  // printable height
    int logPixelsX = 0;
    int logPixelsY = 0;
};

struct ImageMetrics {
    int width = 0;  // pixels
    int height = 0;
    int xDpi = 0;  // whole dots per inch, never 0 here (see WithDisplayResolution)
    int yDpi = 0;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A computed size that does not fit a 32-bit integer; its message is the one the error file shows.
class SafeTruncError : public std::runtime_error {
  public:
    SafeTruncError() : std::runtime_error("EnMisc unit: Error in SafeTrunc.") {}
};

// Truncation toward zero; throws SafeTruncError outside the 32-bit range (and for NaN).
int SafeTrunc(long double value);

// Replaces a resolution of 0 dpi, axis by axis, with the display's.
ImageMetrics WithDisplayResolution(ImageMetrics image, int displayDpiX, int displayDpiY);

// Mode 6: the pixel size after resampling by the percentages (each at least 1).
PixelSize ScaledByPercent(int width, int height, int percentWidth, int percentHeight);

// The size (w, h) of the image rectangle (0, 0, w, h). `imageWidth` and `imageHeight` are the setting's
// millimetres for modes 2-4; modes 0 and 6 fit the image at its own resolution, shrinking it uniformly when
// it does not fit; any mode outside 0-6 is treated as full page. Throws SafeTruncError.
PixelSize ImageRectSize(const DeviceMetrics& device, const ImageMetrics& image, int printMode, int imageWidth,
                        int imageHeight);
