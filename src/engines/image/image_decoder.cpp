/*
 * Turns an image file into a SourceImage that holds either decoded pixels or the file's own
 * compressed data. FromPixels() and Embedded() build the two kinds, and both fill in the metrics
 * from what they are given. The JPEG and PNG readers load the whole file first, so that the check
 * of its layout and the fallback decode work on the same bytes.
 */
#include "engines/image/image_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <stdexcept>

#include "engines/image/jpeg_header.h"
#include "engines/image/png_layout.h"
#include "engines/image/wmf_renderer.h"
#include "engines/job/display_resolution.h"

namespace {

QByteArray ReadWholeFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    QByteArray data = file.readAll();
    // readAll() returns whatever it got, even after a read error, so the error state is checked
    // here; without it a half-read file would pass as a complete one.
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    return data;
}

SourceImage FromPixels(QImage pixels) {
    SourceImage source;
    // The metrics must be taken before the move below empties `pixels`.
    source.metrics = {pixels.width(), pixels.height(), DpiFromDotsPerMeter(pixels.dotsPerMeterX()),
                      DpiFromDotsPerMeter(pixels.dotsPerMeterY())};
    source.pixels = std::move(pixels);
    return source;
}

// The buffer reads straight from `data`, so the bytes must stay untouched until the image is
// decoded. Callers may move `data` away only on the path that does not come here.
SourceImage Decode(QByteArray& data, const char* format) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return FromPixels(std::move(image));
}

SourceImage Embedded(PdfImage image, int dotsPerMeterX, int dotsPerMeterY) {
    SourceImage source;
    source.metrics = {image.width, image.height, DpiFromDotsPerMeter(dotsPerMeterX),
                      DpiFromDotsPerMeter(dotsPerMeterY)};
    source.embedded = std::move(image);
    return source;
}

// The palette as a PDF string in hexadecimal.
QByteArray IndexedColourSpace(const QByteArray& palette) {
    // The number in an Indexed colour space is the highest index, not the count of colours. A
    // palette of 6 bytes holds 2 colours and gives "[/Indexed /DeviceRGB 1 <...>]".
    return "[/Indexed /DeviceRGB " + QByteArray::number(palette.size() / 3 - 1) + " <" + palette.toHex() +
           ">]";
}

}  // namespace

SourceImage DecodeImageFile(const std::string& path, const char* format) {
    QImageReader reader(QString::fromStdString(path), format);
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return FromPixels(std::move(image));
}

SourceImage ReadJpegFile(const std::string& path, bool decode, bool grey) {
    QByteArray data = ReadWholeFile(path);
    JpegHeader header;
    SourceImage source;
    // With `decode` set the header is not even parsed. A file whose header cannot be read falls
    // through to the decoder, and so does a colour file for grey output; a one-component file is
    // grey already.
    if (!decode && ReadJpegHeader(data, header) && header.Embeddable() && (!grey || header.components == 1)) {
        PdfImage image;
        image.width = header.width;
        image.height = header.height;
        image.colorSpace = header.components == 1 ? "/DeviceGray" : "/DeviceRGB";
        image.filter = "/DCTDecode";
        image.data = std::move(data);
        source = Embedded(std::move(image), header.dotsPerMeterX, header.dotsPerMeterY);
    } else {
        source = Decode(data, "jpeg");
    }
    // Set after both branches, because each of them replaces the whole SourceImage.
    source.lossless = false;
    return source;
}

SourceImage ReadPngFile(const std::string& path, bool decode, bool grey) {
    QByteArray data = ReadWholeFile(path);
    PngLayout png;
    if (decode || !ReadPngChunks(data, png) || !png.Embeddable() || (grey && png.colourType != 0)) {
        return Decode(data, "png");
    }
    // Samples per pixel as the predictor counts them: a palette image stores one index per pixel,
    // so it counts as 1 although its colours are RGB.
    const int colours = png.colourType == 2 ? 3 : 1;
    PdfImage image;
    image.width = png.width;
    image.height = png.height;
    image.bitsPerComponent = png.bitDepth;
    // Any colour type other than 0 and 2 is described as indexed here, so the Embeddable() test
    // above must come first.
    image.colorSpace = png.colourType == 0   ? QByteArray("/DeviceGray")
                       : png.colourType == 2 ? QByteArray("/DeviceRGB")
                                             : IndexedColourSpace(png.palette);
    image.filter = "/FlateDecode";
    // Predictor 15: every row starts with its own PNG filter byte.
    image.decodeParms = "<< /Predictor 15 /Colors " + QByteArray::number(colours) + " /BitsPerComponent " +
                        QByteArray::number(png.bitDepth) + " /Columns " + QByteArray::number(png.width) +
                        " >>";
    image.data = TakeImageData(std::move(data), png);
    return Embedded(std::move(image), png.dotsPerMeterX, png.dotsPerMeterY);
}

SourceImage RenderWmfFile(const std::string& path) {
    return FromPixels(RenderWmf(ReadWholeFile(path), DisplayDpiX(), DisplayDpiY()));
}
