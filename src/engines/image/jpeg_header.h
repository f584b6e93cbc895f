// What the image engine needs to know of a JPEG file without decoding it: the frame size, the number of
// colour components, the coding process and the JFIF resolution, so that a JPEG can go into a PDF as it is.
#pragma once

#include <QByteArray>

struct JpegHeader {
    int frameMarker = 0;  // the SOF marker: 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
    int precision = 0;    // bits per sample
    int width = 0;
    int height = 0;
    int components = 0;
    // From the JFIF density, computed as Qt's JPEG reader computes them; 0 when the file gives none.
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;

    // True when a PDF reader can take the data as it is (DCTDecode): Huffman-coded baseline, extended or
    // progressive, 8 bits, grey or three-component colour, with a known size.
    bool Embeddable() const;
};

// Reads the markers up to the frame header. False when the data is not a JPEG or ends before one.
bool ReadJpegHeader(const QByteArray& data, JpegHeader& header);
