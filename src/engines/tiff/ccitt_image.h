// Bilevel pages as CCITT fax data in a PDF image (the CCITTFaxDecode filter): a TIFF page's own Group 3 or
// Group 4 data passed through as it is stored, or pixels encoded as Group 4 by libtiff in memory. Either is
// a fraction of what deflating the bitmap costs, and takes no time spent decoding or compressing anew.
#pragma once

#include <QByteArray>
#include <QImage>

#include "engines/image/pdf_image.h"

// How stored CCITT data is coded, as the PDF filter's parameters name it.
struct CcittCoding {
    int k = -1;                     // -1 Group 4, 0 Group 3 one-dimensional, 1 Group 3 two-dimensional
    bool blackIs1 = false;          // true when the data's "white" runs are black pixels (min-is-black)
    bool encodedByteAlign = false;  // every coded line starts on a byte boundary
};

// The image of `data` coded as `coding`, `columns` x `rows` pixels.
PdfImage CcittPdfImage(QByteArray data, int columns, int rows, const CcittCoding& coding);

// Encodes a one-bit page (QImage::Format_Mono with black at colour 0) as Group 4. Throws std::runtime_error
// when libtiff fails.
PdfImage EncodeGroup4(const QImage& mono);
