/*
 * Computes the sizes and crop rectangles of a page and makes its stretched pixel copies.
 * PrintTiffPage applies them in a fixed order, row doubling, fax scaling, crop, then the
 * no-enlargement test, each on the size the step before left. The size functions touch no pixels,
 * so a stretch can be settled first and the page decoded later or not at all.
 */
#include "engines/tiff/page_transforms.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

QImage DoubleRows(const QImage& page) {
    QImage doubled(page.width(), page.height() * 2, page.format());
    // QImage reports a failed allocation as a null image; a null source gives a null result
    // without an error.
    if (doubled.isNull() && !page.isNull()) {
        throw std::runtime_error("Out of memory doubling the page's rows");
    }
    doubled.setColorTable(page.colorTable());
    doubled.setDotsPerMeterX(page.dotsPerMeterX());
    doubled.setDotsPerMeterY(page.dotsPerMeterY());
    // Row strides can differ between two images of equal width, so the shorter one keeps each copy
    // inside both rows.
    const size_t bytes = std::min<size_t>(page.bytesPerLine(), doubled.bytesPerLine());
    for (int y = 0; y < page.height(); ++y) {
        std::memcpy(doubled.scanLine(2 * y), page.constScanLine(y), bytes);
        std::memcpy(doubled.scanLine(2 * y + 1), page.constScanLine(y), bytes);
    }
    return doubled;
}

std::optional<PixelSize> FaxScaledSize(int width, int height, int xDpi, int yDpi, int absoluteWidth,
                                       int faxXDpi, int faxYDpi) {
    if (width != absoluteWidth || (xDpi == faxXDpi && yDpi == faxYDpi) || xDpi <= 0 || yDpi <= 0) {
        return std::nullopt;
    }
    // Each ratio is held in single precision, as the resize of the original did; it decides which pixel
    // the truncation lands on.
    const float fx = static_cast<float>(static_cast<long double>(xDpi) / std::max(faxXDpi, 1));
    const float fy = static_cast<float>(static_cast<long double>(yDpi) / std::max(faxYDpi, 1));
    // 1728 pixels at 203 dpi against a fax resolution of 204 give about 1719.5, cut to 1719.
    return PixelSize{SafeTrunc(width * static_cast<long double>(fx)),
                     SafeTrunc(height * static_cast<long double>(fy))};
}

QImage Resample(const QImage& page, PixelSize size) {
    if (size.width == page.width() && size.height == page.height()) {
        return page;
    }
    // Qt's fast scaling keeps one-bit and indexed images in their own format.
    QImage scaled = page.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull() && size.width > 0 && size.height > 0) {
        throw std::runtime_error("Out of memory resampling the page");
    }
    return scaled;
}

QRect CropRectangle(int mode, int left, int top, int right, int bottom, int width, int height) {
    const long long x0 = left;
    const long long y0 = top;
    // Outside exact mode, right and bottom are margins measured inward: 10, 20, 30, 40 on a 1000 x
    // 800 page keep (10, 20) to (970, 760). The 64-bit subtraction cannot overflow, even for
    // extreme settings.
    const long long x1 = mode == kExactRectangle ? right : static_cast<long long>(width) - right;
    const long long y1 = mode == kExactRectangle ? bottom : static_cast<long long>(height) - bottom;
    const long long keptX0 = std::max<long long>(x0, 0);
    const long long keptY0 = std::max<long long>(y0, 0);
    const long long keptX1 = std::min<long long>(x1, width);
    const long long keptY1 = std::min<long long>(y1, height);
    if (y0 >= y1 || x0 >= x1 || keptX0 >= keptX1 || keptY0 >= keptY1) {
        throw std::runtime_error("Invalid crop parameters");
    }
    return QRect(static_cast<int>(keptX0), static_cast<int>(keptY0), static_cast<int>(keptX1 - keptX0),
                 static_cast<int>(keptY1 - keptY0));
}

bool FitsWithoutScaling(int width, int height, int xDpi, int yDpi, int printableWidthInches,
                        int printableHeightInches) {
    // The comparison is strict: 1728 pixels at 204 dpi count as 8 inches and do not fit a
    // printable width of 8.
    return width / std::max(xDpi, 1) < printableWidthInches &&
           height / std::max(yDpi, 1) < printableHeightInches;
}
