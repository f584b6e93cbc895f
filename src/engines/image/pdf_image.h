// An image object as a PDF holds it: size, colour space, bits per component and the compressed stream with
// the filter (and its parameters) that decodes it.
#pragma once

#include <QByteArray>

struct PdfImage {
    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    QByteArray colorSpace = "/DeviceRGB";  // a name or an array such as [/Indexed /DeviceRGB 1 <...>]
    QByteArray filter = "/DCTDecode";
    QByteArray decodeParms;  // the filter's parameter dictionary, empty for none
    QByteArray data;         // the stream, as the filter expects it

    bool IsEmpty() const { return data.isEmpty(); }
};
