// One page of a TIFF or fax file on its way to the printer: its pixels with the pixel format and the
// resolution its decoder reported. Bilevel pixels are always QImage::Format_Mono with black at index 0
// and white at index 1, the only form Qt's PDF output keeps at one bit per pixel.
#pragma once

#include <QImage>
#include <functional>

#include "engines/image/pdf_image.h"

struct WorkingPage {
    QImage pixels;
    int xDpi = 0;  // whole dots per inch; 0 when the file states none
    int yDpi = 0;
    // Bits per pixel of the page as decoded (1 for bilevel pages). Only 1-bit pages are deskewed; an SFF page
    // is held as a colour copy (24) although its pixels stay black and white.
    int bitsPerPixel = 1;
    // False when the page was stored JPEG-compressed: the PDF may then hold it as JPEG again.
    bool lossless = true;

    // A one-bit page whose stored compressed data (CCITT) can go into the PDF as it is; empty otherwise.
    // Such a page may come without its pixels: `decode` then gives them, for a treatment that needs them.
    PdfImage stored;
    std::function<QImage()> decode;
    // Called before `stored` goes into the PDF as it is: throws std::runtime_error when the stored data is
    // damaged, as decoding it would. Pages whose pixels are decoded need no such check. May be empty.
    std::function<void()> verify;

    int Width() const { return pixels.isNull() ? stored.width : pixels.width(); }
    int Height() const { return pixels.isNull() ? stored.height : pixels.height(); }
};

// The colour table of bilevel pages: black 0, white 1.
inline const QList<QRgb> kBilevelColours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
