// The treatments of a TIFF or fax page before it is drawn: doubling the rows of a low-resolution fax,
// rescaling to the fax standard, cropping and the no-enlargement rule. Sizes and decisions are pure
// functions so that each rule can be checked on its own; the pixel work keeps the pixel format.
#pragma once

#include <QImage>
#include <QRect>
#include <optional>

#include "engines/image/image_geometry.h"

// Every pixel row twice, one under the other: the page becomes twice as tall.
QImage DoubleRows(const QImage& page);

// The pixel size a page of width x height at xDpi x yDpi is resampled to for the fax resolution, or none
// when it stays as it is: scaling applies only when the page is exactly `absoluteWidth` pixels wide and its
// resolution differs from the fax resolution in either axis. A page without resolution (0 in an axis) has
// nothing to scale from and stays as it is. Throws SafeTruncError.
std::optional<PixelSize> FaxScaledSize(int width, int height, int xDpi, int yDpi, int absoluteWidth,
                                       int faxXDpi, int faxYDpi);

// A plain stretch without filtering (nearest pixel), keeping the pixel format and colour table.
QImage Resample(const QImage& page, PixelSize size);

enum CropMode : int { kRemoveBorders = 0, kExactRectangle = 1 };

// The part of a width x height page that a crop keeps. "Remove borders" (any mode but 1) keeps (left, top)
// to (width - right, height - bottom), "Exact rectangle" (left, top) to (right, bottom); right and bottom
// are exclusive and the result is cut to the page. Throws std::runtime_error "Invalid crop parameters"
// when the rectangle is empty before the cut, and also when nothing of it lies on the page.
QRect CropRectangle(int mode, int left, int top, int right, int bottom, int width, int height);

// The no-scale-up rule: true when the page (resolutions at least 1) is smaller than the printable area in
// whole inches in both axes, all divisions integer ones; such a page prints at its own size.
bool FitsWithoutScaling(int width, int height, int xDpi, int yDpi, int printableWidthInches,
                        int printableHeightInches);
