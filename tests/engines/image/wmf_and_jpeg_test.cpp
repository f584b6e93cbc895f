// Reading the formats the engine handles by hand: JPEG and PNG headers for passing data through, and
// metafiles rendered by libwmf.
#include <gtest/gtest.h>

#include <malloc.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define KELVANE_ADDRESS_SANITIZER 1
#endif
#endif

#include "core/crc32.h"
#include "engines/image/jpeg_header.h"
#include "engines/image/png_layout.h"
#include "engines/image/wmf_renderer.h"
#include "engines/job/display_resolution.h"
#include "support/test_files.h"

namespace {

QByteArray Jpeg(const QImage& image, bool progressive = false) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return data;
}

TEST(JpegHeaderTest, ReadsSizeComponentsAndTheResolutionQtWouldGive) {
    for (const bool progressive : {false, true}) {
        const QByteArray data = Jpeg(TwoColourImage(123, 45, 200), progressive);
        JpegHeader header;
        ASSERT_TRUE(ReadJpegHeader(data, header));
        EXPECT_EQ(header.frameMarker, progressive ? 0xC2 : 0xC0);
        EXPECT_EQ(header.width, 123);
        EXPECT_EQ(header.height, 45);
        EXPECT_EQ(header.components, 3);
        EXPECT_TRUE(header.Embeddable());
        const QImage decoded = QImage::fromData(data, "jpeg");
        EXPECT_EQ(header.dotsPerMeterX, decoded.dotsPerMeterX());
        EXPECT_EQ(DpiFromDotsPerMeter(header.dotsPerMeterY), 200);
    }
    JpegHeader grey;
    ASSERT_TRUE(
        ReadJpegHeader(Jpeg(TwoColourImage(8, 8, 72).convertToFormat(QImage::Format_Grayscale8)), grey));
    EXPECT_EQ(grey.components, 1);
    EXPECT_TRUE(grey.Embeddable());
}

TEST(JpegHeaderTest, RejectsWhatIsNotAWholeJpegHeader) {
    const QByteArray data = Jpeg(TwoColourImage(16, 16, 96));
    JpegHeader header;
    EXPECT_FALSE(ReadJpegHeader(QByteArray("GIF89a...."), header));
    EXPECT_FALSE(ReadJpegHeader(data.left(30), header));  // cut inside the markers before the frame
    QByteArray noFrame = data;
    noFrame[2] = 0;  // the first marker loses its 0xFF prefix
    EXPECT_FALSE(ReadJpegHeader(noFrame, header));
    // Twelve-bit or four-component frames are read but not embedded.
    header = JpegHeader{0xC0, 12, 10, 10, 3, 0, 0};
    EXPECT_FALSE(header.Embeddable());
    header = JpegHeader{0xC0, 8, 10, 10, 4, 0, 0};
    EXPECT_FALSE(header.Embeddable());
    header = JpegHeader{0xC9, 8, 10, 10, 3, 0, 0};  // arithmetic coding
    EXPECT_FALSE(header.Embeddable());
}

QByteArray Png(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return data;
}

TEST(PngLayoutTest, ReadsTheHeaderPaletteResolutionAndImageData) {
    const QImage rgb = TwoColourImage(33, 17, 300);
    PngLayout layout;
    ASSERT_TRUE(ReadPngLayout(Png(rgb), layout));
    EXPECT_EQ(layout.width, 33);
    EXPECT_EQ(layout.height, 17);
    EXPECT_EQ(layout.colourType, 2);
    EXPECT_EQ(layout.bitDepth, 8);
    EXPECT_EQ(layout.dotsPerMeterX, QImage::fromData(Png(rgb), "png").dotsPerMeterX());
    EXPECT_EQ(DpiFromDotsPerMeter(layout.dotsPerMeterY), 300);
    EXPECT_TRUE(layout.Embeddable());
    // The joined IDAT data is one zlib stream holding a filter byte and 33 RGB pixels per row.
    const int rowsBytes = 17 * (1 + 33 * 3);
    QByteArray sizePrefix(4, 0);
    for (int i = 0; i < 4; ++i) {
        sizePrefix[i] = static_cast<char>(rowsBytes >> (24 - 8 * i));
    }
    EXPECT_EQ(qUncompress(sizePrefix + layout.imageData).size(), rowsBytes);
    const QImage palette = rgb.convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(ReadPngLayout(Png(palette), layout));
    EXPECT_EQ(layout.colourType, 3);
    EXPECT_EQ(layout.palette.size(), palette.colorCount() * 3);
    EXPECT_TRUE(layout.Embeddable());
}

QByteArray BigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    }
    return bytes;
}

// A chunk as a PNG file holds it: length, type, data, CRC of type and data.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray typed = type + data;
    return BigEndian(static_cast<quint32>(data.size())) + typed +
           BigEndian(Crc32(typed.constData(), static_cast<size_t>(typed.size())));
}

// Writers split the image data over many IDAT chunks (libpng: 8 KiB each); joined in the file's own room
// or copied, it is the same stream.
TEST(PngLayoutTest, ImageDataSplitOverManyChunksIsJoinedTheSameInTheFilesOwnRoom) {
    const QByteArray single = Png(TwoColourImage(64, 48, 96));
    PngLayout one;
    ASSERT_TRUE(ReadPngLayout(single, one));
    ASSERT_EQ(one.imageChunks.size(), 1u);
    const QByteArray stream = one.imageData;
    ASSERT_GT(stream.size(), 10);
    // The same PNG with its IDAT cut in pieces of 1, 7, 2, 1, 7, ... bytes.
    const qsizetype idat = single.indexOf("IDAT") - 4;
    QByteArray split = single.left(idat);
    qsizetype at = 0;
    for (int piece = 0; at < stream.size(); ++piece) {
        const qsizetype length = std::min<qsizetype>(piece % 3 == 0   ? 1
                                                     : piece % 3 == 1 ? 7
                                                                      : 2,
                                                     stream.size() - at);
        split += PngChunk("IDAT", stream.mid(at, length));
        at += length;
    }
    split += single.mid(idat + 12 + stream.size());

    PngLayout chunks;
    ASSERT_TRUE(ReadPngChunks(split, chunks));
    EXPECT_GT(chunks.imageChunks.size(), 3u);
    EXPECT_TRUE(chunks.imageData.isEmpty());
    EXPECT_TRUE(chunks.Embeddable());
    PngLayout copied;
    ASSERT_TRUE(ReadPngLayout(split, copied));
    EXPECT_EQ(copied.imageData, stream);
    EXPECT_EQ(TakeImageData(QByteArray(split), chunks), stream);
}

TEST(PngLayoutTest, AlphaInterlacingAndDamageAreNotEmbedded) {
    PngLayout layout;
    QImage alpha = TwoColourImage(8, 8, 96).convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(0, 0, 0x80FF0000u);
    ASSERT_TRUE(ReadPngLayout(Png(alpha), layout));
    EXPECT_EQ(layout.colourType, 6);
    EXPECT_FALSE(layout.Embeddable());
    layout = PngLayout{};
    layout.width = layout.height = 8;
    layout.bitDepth = 8;
    layout.colourType = 2;
    layout.imageChunks = {{8, 1}};
    EXPECT_TRUE(layout.Embeddable());
    layout.interlace = 1;
    EXPECT_FALSE(layout.Embeddable());
    layout.interlace = 0;
    layout.transparency = true;
    EXPECT_FALSE(layout.Embeddable());

    QByteArray damaged = Png(TwoColourImage(8, 8, 96));
    damaged[damaged.indexOf("IDAT") + 6] ^= 0x55;  // the chunk's CRC no longer matches
    EXPECT_FALSE(ReadPngLayout(damaged, layout));
    EXPECT_FALSE(ReadPngLayout(Png(TwoColourImage(8, 8, 96)).chopped(12), layout));  // no IEND
    EXPECT_FALSE(ReadPngLayout(QByteArray("\x89PNG\r\n\x1a\n"), layout));
}

TEST(HeaderReadersTest, TruncatedOrDamagedFilesAreRefusedNeverMisread) {
    const QByteArray jpeg = Jpeg(TwoColourImage(40, 30, 96));
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    const qsizetype frameEnd = frame + 2 +
                               (static_cast<unsigned char>(jpeg.at(frame + 2)) << 8 |
                                static_cast<unsigned char>(jpeg.at(frame + 3)));
    for (qsizetype n = 0; n <= jpeg.size(); ++n) {
        JpegHeader header;
        EXPECT_EQ(ReadJpegHeader(jpeg.left(n), header), n >= frameEnd) << n;
    }
    const QByteArray png = Png(TwoColourImage(40, 30, 96));
    for (qsizetype n = 0; n <= png.size(); ++n) {
        PngLayout layout;
        EXPECT_EQ(ReadPngLayout(png.left(n), layout), n == png.size()) << n;
    }
    // Every chunk carries a CRC, so any changed byte of a PNG is noticed.
    for (qsizetype at = 0; at < png.size(); ++at) {
        QByteArray damaged = png;
        damaged[at] = static_cast<char>(damaged.at(at) ^ 0x24);
        PngLayout layout;
        EXPECT_FALSE(ReadPngLayout(damaged, layout)) << at;
    }
    // A damaged JPEG header is read or refused, never read past its end.
    for (qsizetype at = 0; at < frameEnd; ++at) {
        QByteArray damaged = jpeg.left(frameEnd);
        damaged[at] = static_cast<char>(damaged.at(at) ^ 0x5A);
        JpegHeader header;
        ReadJpegHeader(damaged, header);
    }
}

TEST(WmfRendererTest, DrawsTheMetafileAtItsSizeInPixelsOverWhite) {
    TempDir folder{"kelvane-engines"};
    WriteTwoColourWmf(folder.File("two.wmf"), 1.0, 0.5);
    const QByteArray data = QByteArray::fromStdString(ReadBytes(folder.File("two.wmf")));
    for (const int dpi : {96, 192}) {
        const QImage image = RenderWmf(data, dpi, dpi);
        ASSERT_EQ(image.size(), QSize(dpi, dpi / 2));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(DpiFromDotsPerMeter(image.dotsPerMeterX()), dpi);
        EXPECT_EQ(image.pixelColor(dpi / 4, dpi / 4), kLeftColour);
        EXPECT_EQ(image.pixelColor(dpi * 3 / 4, dpi / 4), kRightColour);
    }
    EXPECT_THROW(RenderWmf(data.left(40), 96, 96), std::runtime_error);
    EXPECT_THROW(RenderWmf(QByteArray("not a metafile"), 96, 96), std::runtime_error);

    // A header claiming a largest record of 2 GiB in a file of a few hundred bytes (found by fuzzing):
    // refused before libwmf allocates for it.
    QByteArray claimsTooMuch = data;
    const int header = claimsTooMuch.startsWith("\xD7\xCD\xC6\x9A") ? 22 : 0;
    claimsTooMuch[header + 15] = 0x40;  // the largest record, in words: its high byte
    try {
        RenderWmf(claimsTooMuch, 96, 96);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to render the metafile: damaged metafile");
    }
}

TEST(WmfRendererTest, APictureLargerThanQtReadsIsRefusedBeforeItIsDrawn) {
    TempDir folder{"kelvane-engines"};
    WriteTwoColourWmf(folder.File("large.wmf"), 16.0, 16.0);
    const QByteArray data = QByteArray::fromStdString(ReadBytes(folder.File("large.wmf")));
    EXPECT_EQ(RenderWmf(data, 96, 96).size(), QSize(1536, 1536));
    try {
        RenderWmf(data, 600, 600);  // 9600 x 9600 pixels, 352 MiB
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to render the metafile: size 9600 x 9600 pixels");
    }
}

TEST(WmfRendererTest, ThePlaceableFrameFillsTheImageNotJustWhatIsDrawn) {
    TempDir folder{"kelvane-engines"};
    for (const bool scalable : {true, false}) {
        WriteTwoColourWmf(folder.File("left.wmf"), 2.0, 1.0, false, scalable);
        const QImage image = RenderWmf(QByteArray::fromStdString(ReadBytes(folder.File("left.wmf"))), 96, 96);
        ASSERT_EQ(image.size(), QSize(192, 96)) << scalable;
        EXPECT_EQ(image.pixelColor(48, 48), kLeftColour) << scalable;
        EXPECT_EQ(image.pixelColor(92, 48), kLeftColour) << scalable;
        EXPECT_EQ(image.pixelColor(100, 48), QColor(Qt::white)) << scalable;
        EXPECT_EQ(image.pixelColor(190, 94), QColor(Qt::white)) << scalable;
    }
}

std::string Metafile(const std::string& name) {
    return std::string(KELVANE_SOURCE_DIR) + "/tests/engines/image/metafiles/" + name;
}

struct PixelDifference {
    qsizetype pixels = 0;  // pixels that differ in any channel
    int largest = 0;       // the largest difference of one channel
};

PixelDifference Compare(const QImage& image, const QImage& reference) {
    PixelDifference difference;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            const int largest = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
            difference.pixels += largest > 0 ? 1 : 0;
            difference.largest = std::max(difference.largest, largest);
        }
    }
    return difference;
}

// The references were drawn by libwmf's gd back end before its picture came back as a PNG (it was read
// from the picture libwmf kept in memory). Same rasteriser and a lossless way back, so the tolerance is
// zero: any differing pixel means the pictures no longer print as they did. libwmf draws Arial and Times
// with the URW base 35 fonts (fonts-urw-base35).
TEST(WmfRendererTest, PensBrushesTextAndABitmapLookAsBefore) {
    const QByteArray data = QByteArray::fromStdString(ReadBytes(Metafile("shapes.wmf")));
    for (const int dpi : {96, 200}) {
        const QImage reference(QString::fromStdString(Metafile("shapes_" + std::to_string(dpi) + "dpi.png")));
        ASSERT_FALSE(reference.isNull()) << dpi;
        const QImage image = RenderWmf(data, dpi, dpi);
        ASSERT_EQ(image.size(), reference.size()) << dpi;
        const PixelDifference difference = Compare(image, reference);
        EXPECT_EQ(difference.pixels, 0) << dpi << " dpi, largest channel difference " << difference.largest;
    }
}

long long HeapInUse() {
#ifdef KELVANE_ADDRESS_SANITIZER
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);  // heap and mapped
#endif
}

// A long-running server renders metafiles for its whole life: rendering one again and again must not
// keep a picture's worth of memory per render (libwmf's own picture was once left behind every time).
TEST(WmfRendererTest, RenderingAgainAndAgainKeepsNoMemory) {
    const QByteArray data = QByteArray::fromStdString(ReadBytes(Metafile("shapes.wmf")));
    constexpr int kDpi = 300;
    const QImage first = RenderWmf(data, kDpi, kDpi);  // fills libwmf's font map and Qt's plugin caches
    const long long pictureBytes = first.sizeInBytes();
    const long long before = HeapInUse();
    constexpr int kRenders = 40;
    for (int i = 0; i < kRenders; ++i) {
        RenderWmf(data, kDpi, kDpi);
    }
    EXPECT_LT(HeapInUse() - before, pictureBytes) << "after " << kRenders << " renders of " << pictureBytes;
}

}  // namespace
