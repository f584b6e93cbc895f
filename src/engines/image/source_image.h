// An image on its way to the page: either decoded pixels, or the compressed data of a JPEG or PNG file that
// goes into the document as it is (no decoding and no second compression; the spooled size stays near the
// file's, and a PNG stays exact).
#pragma once

#include <QImage>

#include "engines/image/image_geometry.h"
#include "engines/image/pdf_image.h"

struct SourceImage {
    QImage pixels;         // null when the file's data is embedded
    PdfImage embedded;     // the file's data as the PDF will hold it, empty when decoded
    ImageMetrics metrics;  // pixel size and resolution; a resolution of 0 is unknown
    bool lossless = true;  // false lets Qt hold decoded pixels as JPEG (the source was one)

    bool Embedded() const { return !embedded.IsEmpty(); }
};
