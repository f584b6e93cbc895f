/*
 * Turns image files into a SourceImage, which holds either decoded pixels or the untouched bytes
 * of a JPEG, with size and resolution in its metrics. Decoded pictures and rendered metafiles end
 * in FromPixels; a JPEG that can be embedded as it stands skips decoding. Read and decoding
 * failures leave as std::runtime_error carrying Qt's error text.
 */
#include "engines/image_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <stdexcept>

#include "engines/display_resolution.h"
#include "engines/jpeg_header.h"
#include "engines/wmf_renderer.h"

namespace {

QByteArray ReadWholeFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    QByteArray data = file.readAll();
    // readAll has no failure result of its own, so without this check a read that broke off
    // halfway would pass as a complete file.
    if (file.error() != QFileDevice::NoError) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    return data;
}

// The metrics are taken before the move, which leaves `pixels` without its picture.
SourceImage FromPixels(QImage pixels) {
    SourceImage source;
    source.metrics = {pixels.width(), pixels.height(), DpiFromDotsPerMeter(pixels.dotsPerMeterX()),
                      DpiFromDotsPerMeter(pixels.dotsPerMeterY())};
    source.pixels = std::move(pixels);
    return source;
}

SourceImage Decode(QImageReader& reader) {
    QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(reader.errorString().toStdString());
    }
    return FromPixels(std::move(image));
}

}  // namespace

SourceImage DecodeImageFile(const std::string& path, const char* format) {
    QImageReader reader(QString::fromStdString(path), format);
    return Decode(reader);
}

SourceImage ReadJpegFile(const std::string& path, bool decode, bool grey) {
    QByteArray data = ReadWholeFile(path);
    JpegHeader header;
    // With `grey` set, a three-component JPEG is decoded although it is embeddable; a
    // one-component JPEG still passes through.
    if (!decode && ReadJpegHeader(data, header) && header.Embeddable() && (!grey || header.components == 1)) {
        SourceImage source;
        source.metrics = {header.width, header.height, DpiFromDotsPerMeter(header.dotsPerMeterX),
                          DpiFromDotsPerMeter(header.dotsPerMeterY)};
        source.jpegComponents = header.components;
        source.jpeg = std::move(data);
        source.lossless = false;
        return source;
    }
    // QBuffer works on `data` itself and keeps no copy, so `data` must outlive the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    SourceImage source = Decode(reader);
    // Decoding does not undo the JPEG loss, so the pixels are marked like the embedded bytes.
    source.lossless = false;
    return source;
}

SourceImage RenderWmfFile(const std::string& path) {
    return FromPixels(RenderWmf(ReadWholeFile(path), DisplayDpiX(), DisplayDpiY()));
}
