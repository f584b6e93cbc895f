/*
 * Walks the marker segments of a JPEG held in memory up to its first frame header, and takes the
 * size, precision, component count and coding from there. The resolution comes from a JFIF segment
 * if one stands before the frame. Byte() and Word() do not check their position, so the walk
 * checks the bounds before it calls them. Embeddable() then judges the collected fields.
 */
#include "engines/image/jpeg_header.h"

#include <cstring>

namespace {

constexpr unsigned char kSoi = 0xD8;
constexpr unsigned char kEoi = 0xD9;
constexpr unsigned char kSos = 0xDA;
constexpr unsigned char kApp0 = 0xE0;

int Byte(const QByteArray& data, qsizetype at) {
    // Without the cast a signed char would make 0xFF negative, and no marker test would match.
    return static_cast<unsigned char>(data.at(at));
}

int Word(const QByteArray& data, qsizetype at) {
    // JPEG stores the high byte first: 0x01 0x2C is 300.
    return Byte(data, at) << 8 | Byte(data, at + 1);
}

// Start-of-frame markers; 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC) share the range but are not frames.
bool IsFrameMarker(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length field.
bool IsStandalone(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

bool JpegHeader::Embeddable() const {
    // Baseline, extended sequential and progressive frames with Huffman coding. Lossless and
    // arithmetic-coded frames are left to the decoder.
    const bool huffman = frameMarker == 0xC0 || frameMarker == 0xC1 || frameMarker == 0xC2;
    return huffman && precision == 8 && (components == 1 || components == 3) && width > 0 && height > 0;
}

bool ReadJpegHeader(const QByteArray& data, JpegHeader& header) {
    // Clears what an earlier call left, so a file without a JFIF resolution does not inherit one.
    header = JpegHeader();
    if (data.size() < 4 || Byte(data, 0) != 0xFF || Byte(data, 1) != kSoi) {
        return false;
    }
    qsizetype pos = 2;
    while (pos < data.size()) {
        if (Byte(data, pos) != 0xFF) {
            return false;
        }
        while (pos < data.size() && Byte(data, pos) == 0xFF) {  // fill bytes
            ++pos;
        }
        if (pos >= data.size()) {
            return false;
        }
        const int marker = Byte(data, pos++);
        if (IsStandalone(marker)) {
            continue;
        }
        // Image data or the end of the file before a frame header means there is no size to
        // report; otherwise two bytes must remain for the length.
        if (marker == kEoi || marker == kSos || pos + 2 > data.size()) {
            return false;
        }
        const int length = Word(data, pos);
        // The length counts its own two bytes, so less than 2 is malformed. Once this test passes,
        // offsets below segmentSize lie inside the data.
        if (length < 2 || pos + length > data.size()) {
            return false;
        }
        const qsizetype segment = pos + 2;
        const int segmentSize = length - 2;
        // The five bytes compared include the zero that ends "JFIF". The last read below is the
        // word at offset 10, hence at least 12 bytes.
        if (marker == kApp0 && segmentSize >= 12 && std::memcmp(data.constData() + segment, "JFIF", 5) == 0) {
            const int units = Byte(data, segment + 7);
            const int x = Word(data, segment + 8);
            const int y = Word(data, segment + 10);
            if (units == 1) {  // dots per inch
                // 300 dots per inch become 11811 per metre (11811.02 truncated). Units of 0 give
                // only a pixel shape, so neither branch sets a resolution.
                header.dotsPerMeterX = static_cast<int>(100.0 * x / 2.54);
                header.dotsPerMeterY = static_cast<int>(100.0 * y / 2.54);
            } else if (units == 2) {  // dots per centimetre
                header.dotsPerMeterX = 100 * x;
                header.dotsPerMeterY = 100 * y;
            }
        } else if (IsFrameMarker(marker)) {
            // One byte of precision, two of height, two of width and one for the component count;
            // height comes before width.
            if (segmentSize < 6) {
                return false;
            }
            header.frameMarker = marker;
            header.precision = Byte(data, segment);
            header.height = Word(data, segment + 1);
            header.width = Word(data, segment + 3);
            header.components = Byte(data, segment + 5);
            return true;
        }
        // `pos` is still at the length field, and since the length includes that field, the sum is
        // the start of the next marker.
        pos += length;
    }
    return false;
}
