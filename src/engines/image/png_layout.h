// What the image engine needs to know of a PNG file without decoding it: the header, palette, resolution
// and the compressed image data, so that a PNG whose rows a PDF reader can take as they are (FlateDecode
// with PNG predictors) goes into the document without being decoded and compressed again.
#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

struct PngLayout {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int compression = 0;
    int filter = 0;
    int interlace = 0;
    bool transparency = false;  // a tRNS chunk that makes some pixel transparent
    QByteArray palette;         // PLTE: RGB triples
    int dotsPerMeterX = 0;      // pHYs in pixels per metre; 0 when absent or in unknown units
    int dotsPerMeterY = 0;
    // Where the IDAT chunks' data lies in the file (offset, length), and that data joined: one zlib stream.
    std::vector<std::pair<qsizetype, qsizetype>> imageChunks;
    QByteArray imageData;

    // True when a PDF reader can draw the data as it is: not interlaced, no alpha or transparency, grey or
    // palette at 1-8 bits, RGB at 8 bits.
    bool Embeddable() const;
};

// Reads the chunks up to IEND, checking each chunk's CRC, and joins the image data. False when the data is
// not a whole PNG.
bool ReadPngLayout(const QByteArray& data, PngLayout& layout);

// The same without the join: imageChunks says where the image data is, imageData stays empty.
bool ReadPngChunks(const QByteArray& data, PngLayout& layout);

// The image data of `file`, which ReadPngChunks read into `layout`, joined in the file's own room: a
// large PNG's data is neither copied nor given fresh memory (whose first touch costs a page fault per 4 KiB).
// `file` is used up.
QByteArray TakeImageData(QByteArray&& file, const PngLayout& layout);
