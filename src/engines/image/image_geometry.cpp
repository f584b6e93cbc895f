/*
 * Computes image sizes as plain arithmetic, with no state kept between calls. The caller first
 * replaces missing resolutions with WithDisplayResolution(), in mode 6 then resamples to the size
 * from ScaledByPercent(), and last asks ImageRectSize() for the rectangle. Sizes that come from a
 * ratio pass through SafeTrunc(), which throws where a plain cast would overflow.
 */
#include "engines/image/image_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The arithmetic keeps the precision of the original: ratios in extended precision (long double is the x87
// 80-bit format on this platform), the fit factor and the percentage divisors as single-precision floats.
// Which pixel a truncation lands on depends on it (70 % of 1000 pixels is 699, not 700).

int SafeTrunc(long double value) {
    // The limits lie one outside the int range because the fraction is dropped: 2147483647.9 still
    // fits. The test is negated so that NaN, which fails both comparisons, throws too.
    if (!(value > static_cast<long double>(INT_MIN) - 1 && value < static_cast<long double>(INT_MAX) + 1)) {
        throw SafeTruncError();
    }
    return static_cast<int>(value);
}

ImageMetrics WithDisplayResolution(ImageMetrics image, int displayDpiX, int displayDpiY) {
    if (image.xDpi == 0) {
        image.xDpi = displayDpiX;
    }
    if (image.yDpi == 0) {
        image.yDpi = displayDpiY;
    }
    return image;
}

PixelSize ScaledByPercent(int width, int height, int percentWidth, int percentHeight) {
    // 100/70 as a float is about 1.42857146, slightly too large, so 1000 divided by it is just
    // under 700 and truncates to 699.
    const float fw = 100.0f / static_cast<float>(std::max(percentWidth, 1));
    const float fh = 100.0f / static_cast<float>(std::max(percentHeight, 1));
    return {SafeTrunc(static_cast<long double>(width) / fw),
            SafeTrunc(static_cast<long double>(height) / fh)};
}

namespace {

using Real = long double;

PixelSize OriginalSize(const DeviceMetrics& device, const ImageMetrics& image) {
    int w = SafeTrunc(image.width * (Real(device.logPixelsX) / image.xDpi));
    int h = SafeTrunc(image.height * (Real(device.logPixelsY) / image.yDpi));
    // One factor serves both axes, which keeps the proportions. A 6000 x 4000 rectangle on a 4800
    // x 6800 page gives 0.8 and becomes 4800 x 3200; a factor of 1 or more leaves the size alone,
    // so nothing is enlarged.
    const float f = static_cast<float>(std::min(Real(device.horzRes) / w, Real(device.vertRes) / h));
    if (f < 1) {
        w = SafeTrunc(w * Real(f));
        h = SafeTrunc(h * Real(f));
    }
    return {w, h};
}

PixelSize FullPage(const DeviceMetrics& device, const ImageMetrics& image) {
    int w = device.horzRes;
    int h = SafeTrunc(image.height * (Real(device.horzRes) / image.width));
    // The width is filled first, then the height if that came out too tall. On a 4000 x 6000 page
    // a 1000 x 2000 image would be 8000 high, so it becomes 3000 x 6000.
    if (h >= device.vertRes) {
        h = device.vertRes;
        w = SafeTrunc(image.width * (Real(device.vertRes) / image.height));
    }
    return {w, h};
}

// Millimetres through centimetres to inches.
Real Inches(int millimetres) {
    return std::max(millimetres, 1) * Real(0.1) / Real(2.54);
}

}  // namespace

PixelSize ImageRectSize(const DeviceMetrics& device, const ImageMetrics& image, int printMode, int imageWidth,
                        int imageHeight) {
    switch (printMode) {
        case kOriginalSize:
        // The percentage is already in the pixel size by now, so mode 6 needs no scaling of its
        // own here.
        case kScaleByPercent:
            return OriginalSize(device, image);
        case kSpecificWidth: {
            const int w = SafeTrunc(device.logPixelsX * Inches(imageWidth));
            return {w, SafeTrunc(image.height * (Real(w) / image.width))};
        }
        case kSpecificHeight: {
            const int h = SafeTrunc(device.logPixelsY * Inches(imageHeight));
            return {SafeTrunc(image.width * (Real(h) / image.height)), h};
        }
        case kSpecificWidthAndHeight:
            return {SafeTrunc(device.logPixelsX * Inches(imageWidth)),
                    SafeTrunc(device.logPixelsY * Inches(imageHeight))};
        case kStretchToPage:
            return {device.horzRes - 1, device.vertRes - 1};
        default:
            return FullPage(device, image);
    }
}
