// Reading the two formats the engine handles by hand: JPEG headers for passing data through, and
// metafiles rendered by libwmf.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "engines/display_resolution.h"
#include "engines/jpeg_header.h"
#include "engines/wmf_renderer.h"
#include "test_files.h"

namespace {

// Encodes small images to JPEG in memory with Qt and checks the header reader against the known
// size and Qt's own decoder. Cut or altered copies of the same bytes must be refused, and
// hand-filled headers try the rule for embedding. The metafile test writes a two-colour WMF to a
// temporary folder, reads it back as bytes and renders it at two resolutions.
QByteArray Jpeg(const QImage& image, bool progressive = false) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that gives one.
    EXPECT_TRUE(writer.write(image));
    return data;
}

TEST(JpegHeaderTest, ReadsSizeComponentsAndTheResolutionQtWouldGive) {
    for (const bool progressive : {false, true}) {
        const QByteArray data = Jpeg(TwoColourImage(123, 45, 200), progressive);
        JpegHeader header;
        ASSERT_TRUE(ReadJpegHeader(data, header));
        // 0xC2 marks a progressive Huffman frame and 0xC0 a baseline one.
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
    // Bytes 0 and 1 are the start-of-image marker FF D8, so index 2 is where the next marker
    // begins.
    noFrame[2] = 0;  // the first marker loses its 0xFF prefix
    EXPECT_FALSE(ReadJpegHeader(noFrame, header));
    // Twelve-bit or four-component frames are read but not embedded.
    header = JpegHeader{0xC0, 12, 10, 10, 3, 0, 0};
    EXPECT_FALSE(header.Embeddable());
    // Precision is back to 8 bits, so the component count alone must decide.
    header = JpegHeader{0xC0, 8, 10, 10, 4, 0, 0};
    EXPECT_FALSE(header.Embeddable());
    header = JpegHeader{0xC9, 8, 10, 10, 3, 0, 0};  // arithmetic coding
    EXPECT_FALSE(header.Embeddable());
}

TEST(WmfRendererTest, DrawsTheMetafileAtItsSizeInPixelsOverWhite) {
    TempFolder folder;
    WriteTwoColourWmf(folder.File("two.wmf"), 1.0, 0.5);
    const QByteArray data = QByteArray::fromStdString(ReadBytes(folder.File("two.wmf")));
    for (const int dpi : {96, 192}) {
        const QImage image = RenderWmf(data, dpi, dpi);
        // The metafile measures 1 by 0.5 inch: 96 x 48 pixels at 96 dpi, 192 x 96 at 192.
        ASSERT_EQ(image.size(), QSize(dpi, dpi / 2));
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        // QImage keeps whole dots per metre, and 96 dpi is about 3779.5, so the way back has to
        // round.
        EXPECT_EQ(DpiFromDotsPerMeter(image.dotsPerMeterX()), dpi);
        // The samples lie in the middle of each half, at 96 dpi (24, 24) and (72, 24), well away
        // from the edge where the colours meet.
        EXPECT_EQ(image.pixelColor(dpi / 4, dpi / 4), kLeftColour);
        EXPECT_EQ(image.pixelColor(dpi * 3 / 4, dpi / 4), kRightColour);
    }
    // The start of a real metafile and plain text must both throw rather than give an image.
    EXPECT_THROW(RenderWmf(data.left(40), 96, 96), std::runtime_error);
    EXPECT_THROW(RenderWmf(QByteArray("not a metafile"), 96, 96), std::runtime_error);
}

}  // namespace
