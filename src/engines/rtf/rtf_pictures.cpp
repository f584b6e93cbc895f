#include "engines/rtf/rtf_pictures.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <exception>

#include "engines/image/jpeg_header.h"
#include "engines/image/pdf_image_patch.h"
#include "engines/image/wmf_renderer.h"

namespace {

// Metafiles are drawn at this resolution: sharp enough on paper, small enough in the PDF.
constexpr int kMetafileDpi = 200;
// Stand-ins are 3 pixels wide and this tall plus their picture's index: a shape no picture has, and a
// different size for each picture, by which the finished PDF's image objects are told apart.
constexpr int kStandInWidth = 3;
constexpr int kStandInBaseHeight = 1001;

// A device-independent bitmap as RTF holds it, with the file header that image readers expect.
QByteArray BmpFileOf(const std::string& dib) {
    // Sixteen bytes cover the header size and both possible places of the bit count. Shorter data
    // gives an empty file, which decodes to a null image and ends as a placeholder.
    if (dib.size() < 16) {
        return {};
    }
    // Reads four bytes, lowest first. It checks no bounds itself, so the size must be tested
    // before a call with a higher offset.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at + 3])) << 24;
    };
    const std::uint32_t headerSize = u32(0);
    std::uint32_t palette = 0;
    if (headerSize >= 40 && dib.size() >= 36) {
        const int bits = static_cast<unsigned char>(dib[14]) | static_cast<unsigned char>(dib[15]) << 8;
        const std::uint32_t used = u32(32);
        // A colour count of 0 means the full palette for the depth: 8 bits give 256 entries of 4
        // bytes, so the pixels start at 14 + 40 + 1024 = 1078. At 24 bits there is no palette and
        // they start at 54.
        palette = used != 0 ? used : bits <= 8 ? (1u << bits) : 0;
        palette *= 4;
        // Only the 40-byte header has its three masks behind it; longer headers hold them inside
        // and already count them in their size.
        if (headerSize == 40 && u32(16) == 3) {
            palette += 12;  // BI_BITFIELDS masks
        }
    } else if (headerSize == 12) {
        // The short 12-byte header has its bit count at offset 10 and palette entries of 3 bytes:
        // 4 bits give 16 * 3 = 48 bytes.
        const int bits = static_cast<unsigned char>(dib[10]) | static_cast<unsigned char>(dib[11]) << 8;
        palette = bits <= 8 ? (1u << bits) * 3 : 0;
    }
    const std::uint32_t offset = 14 + headerSize + palette;
    const std::uint32_t size = 14 + static_cast<std::uint32_t>(dib.size());
    QByteArray file("BM", 2);
    // File size, the two reserved words, the offset of the pixels.
    for (const std::uint32_t value : {size, 0u, offset}) {
        // Lowest byte first, as the format demands. With "BM" the three values make up the 14
        // bytes counted in `offset`; the two reserved words go out as one zero.
        for (int shift = 0; shift < 32; shift += 8) {
            file.append(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    file.append(dib.data(), static_cast<qsizetype>(dib.size()));
    return file;
}

QImage Placeholder(double widthTwips, double heightTwips) {
    // 15 twips are one pixel at 96 dpi, so 1440 twips give 96 pixels. The limits bound only the
    // pixel count; the page still draws the frame at the picture's full size.
    QImage image(std::clamp(static_cast<int>(widthTwips / 15), 8, 2000),
                 std::clamp(static_cast<int>(heightTwips / 15), 8, 2000), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter frame(&image);
    frame.setPen(QPen(Qt::gray, 1));
    // A one-pixel pen draws the right and bottom lines just outside the rectangle, so it is shrunk
    // by one to keep them in the image.
    frame.drawRect(image.rect().adjusted(0, 0, -1, -1));
    frame.drawLine(image.rect().topLeft(), image.rect().bottomRight());
    frame.drawLine(image.rect().bottomLeft(), image.rect().topRight());
    return image;
}

}  // namespace

// Both vectors get their final size here, so references returned by `At` stay valid while further
// pictures are made.
RtfPictures::RtfPictures(const RtfDocument& rtf, bool passJpegsThrough)
    : rtf_(rtf),
      passJpegsThrough_(passJpegsThrough),
      drawn_(rtf.pictures.size()),
      made_(rtf.pictures.size()) {}

// An index outside the document throws from `at`. A picture that fails is kept as its placeholder
// and not tried again.
const RtfPictures::Drawn& RtfPictures::At(std::size_t index) {
    Drawn& drawn = drawn_.at(index);
    if (made_[index]) {
        return drawn;
    }
    made_[index] = true;
    const RtfPicture& picture = rtf_.pictures[index];
    // Not copied: the document outlives the pictures and the finished PDF's patch.
    const QByteArray data =
        QByteArray::fromRawData(picture.data.data(), static_cast<qsizetype>(picture.data.size()));
    QImage image;
    int pixelWidth = 0;
    int pixelHeight = 0;
    JpegHeader jpeg;
    if (picture.kind == RtfPictureKind::kJpeg && passJpegsThrough_ && ReadJpegHeader(data, jpeg) &&
        jpeg.Embeddable()) {
        PdfImage embedded;
        embedded.width = jpeg.width;
        embedded.height = jpeg.height;
        embedded.colorSpace = jpeg.components == 1 ? "/DeviceGray" : "/DeviceRGB";
        embedded.filter = "/DCTDecode";
        embedded.data = data;
        // Picture 0 gets 3 x 1001 pixels and picture 7 gets 3 x 1008.
        const QSize standIn(kStandInWidth, kStandInBaseHeight + static_cast<int>(index));
        standIns_.emplace_back(standIn, std::move(embedded));
        image = QImage(standIn, QImage::Format_RGB32);
        image.fill(Qt::white);
        pixelWidth = jpeg.width;
        pixelHeight = jpeg.height;
    } else {
        switch (picture.kind) {
            case RtfPictureKind::kPng:
            case RtfPictureKind::kJpeg:
                image = QImage::fromData(data);
                // The problem is set before the outcome is known, here and in the other cases, and
                // cleared below once there is an image.
                drawn.problem = "Picture in the document could not be decoded";
                break;
            case RtfPictureKind::kBitmap:
                image = QImage::fromData(BmpFileOf(picture.data), "BMP");
                drawn.problem = "Bitmap in the document could not be decoded";
                break;
            case RtfPictureKind::kWmf:
                try {
                    image = RenderWmf(QByteArray(data), kMetafileDpi, kMetafileDpi);
                } catch (const std::exception&) {
                    image = QImage();
                }
                drawn.problem = "Metafile picture in the document could not be drawn";
                break;
            case RtfPictureKind::kEmf:
            case RtfPictureKind::kUnknown:
                drawn.problem =
                    "Enhanced metafile picture in the document cannot be drawn; printed as a frame";
                break;
        }
        if (!image.isNull()) {
            drawn.problem = nullptr;
            pixelWidth = image.width();
            pixelHeight = image.height();
        }
    }
    const bool metafile = picture.kind == RtfPictureKind::kWmf || picture.kind == RtfPictureKind::kEmf;
    // The size the document gives, else the picture's own: metafiles in 1/100 mm, bitmaps at 96 dpi.
    auto natural = [&](int goal, int own, int pixels) {
        // A bitmap 96 pixels wide without any given size becomes 1440 twips; a metafile 2540 units
        // wide also becomes 1440.
        if (goal > 0) {
            return static_cast<double>(goal);
        }
        if (own > 0) {
            return metafile ? own * 1440.0 / 2540 : own * 15.0;
        }
        return pixels * 15.0;
    };
    drawn.widthTwips = natural(picture.goalWidth, picture.width, pixelWidth) * picture.scaleX / 100.0;
    drawn.heightTwips = natural(picture.goalHeight, picture.height, pixelHeight) * picture.scaleY / 100.0;
    // A size that is missing on either side becomes a square inch. This comes before the
    // placeholder is made, which needs usable dimensions.
    if (drawn.widthTwips <= 0 || drawn.heightTwips <= 0) {
        drawn.widthTwips = drawn.heightTwips = 1440;
    }
    if (image.isNull()) {
        image = Placeholder(drawn.widthTwips, drawn.heightTwips);
    }
    // One pixmap for every document that shows the picture: the PDF writer keeps one image per pixmap.
    drawn.pixmap = QPixmap::fromImage(image);
    return drawn;
}

void RtfPictures::ReplaceStandIns(const std::string& pdf) const {
    if (!standIns_.empty()) {
        ReplaceSizedStandIns(pdf, standIns_);
    }
}
