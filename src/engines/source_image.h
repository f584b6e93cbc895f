// An image on its way to the page: either decoded pixels, or a JPEG whose compressed data goes into the
// document unchanged (no decoding, no second JPEG generation, the spooled size stays near the file's).
#pragma once

#include <QByteArray>
#include <QImage>

#include "engines/image_geometry.h"

struct SourceImage {
    QImage pixels;           // null for a JPEG passed through
    QByteArray jpeg;         // the JPEG file's bytes when it is passed through
    int jpegComponents = 0;  // 1 grey, 3 colour
    ImageMetrics metrics;    // pixel size and resolution; a resolution of 0 is unknown
    bool lossless = true;    // false lets the PDF hold the pixels as JPEG (the source was one)

    bool PassThrough() const { return !jpeg.isEmpty(); }
};
