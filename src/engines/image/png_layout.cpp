/*
 * Walks a PNG's chunks, checks their CRCs and notes the header fields and where the compressed
 * image data lies. ReadPngChunks does the walk; the data is then joined either by ReadPngLayout
 * into a new buffer or by TakeImageData inside the file's own. The offsets in imageChunks fit only
 * the bytes that were read, so TakeImageData must get that same file, and they no longer apply to
 * its result.
 */
#include "engines/image/png_layout.h"

#include <cstring>

#include "core/crc32.h"

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

// PNG numbers are stored high byte first. The caller makes sure that four bytes are there.
uint32_t Dword(const QByteArray& data, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool DepthAllowed(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8;
}

}  // namespace

bool PngLayout::Embeddable() const {
    const bool pixels = (colourType == 0 && DepthAllowed(bitDepth)) || (colourType == 2 && bitDepth == 8) ||
                        (colourType == 3 && DepthAllowed(bitDepth) && !palette.isEmpty());
    // Tests imageChunks rather than imageData, so the answer is the same after either reading
    // function.
    return pixels && compression == 0 && filter == 0 && interlace == 0 && !transparency && width > 0 &&
           height > 0 && !imageChunks.empty();
}

bool ReadPngChunks(const QByteArray& data, PngLayout& layout) {
    layout = PngLayout();
    if (data.size() < 8 || std::memcmp(data.constData(), kSignature, 8) != 0) {
        return false;
    }
    bool header = false;
    qsizetype pos = 8;
    // 12 bytes are the least a chunk takes: length, type and CRC, 4 each, around an empty body.
    while (pos + 12 <= data.size()) {
        const uint32_t length = Dword(data, pos);
        // The loop condition keeps this difference from going negative, and nothing is added to
        // the untrusted length, which could overflow.
        if (length > static_cast<uint32_t>(data.size() - pos - 12)) {
            return false;
        }
        const QByteArray type = data.mid(pos + 4, 4);
        const qsizetype body = pos + 8;
        // The CRC covers the type and the body, but not the length field.
        const uint32_t crc = Crc32(data.constData() + pos + 4, length + 4);
        if (crc != Dword(data, body + length)) {
            return false;
        }
        if (type == "IHDR" && length >= 13) {
            layout.width = static_cast<int>(Dword(data, body) & 0x7FFFFFFF);
            layout.height = static_cast<int>(Dword(data, body + 4) & 0x7FFFFFFF);
            layout.bitDepth = static_cast<unsigned char>(data.at(body + 8));
            layout.colourType = static_cast<unsigned char>(data.at(body + 9));
            layout.compression = static_cast<unsigned char>(data.at(body + 10));
            layout.filter = static_cast<unsigned char>(data.at(body + 11));
            layout.interlace = static_cast<unsigned char>(data.at(body + 12));
            header = true;
        } else if (!header) {
            return false;  // IHDR comes first
        } else if (type == "PLTE") {
            // Drops an incomplete last triple: 10 bytes give 9, which is three colours.
            layout.palette = data.mid(body, length - length % 3);
        } else if (type == "tRNS") {
            // A palette's alpha table that keeps every colour opaque changes nothing; any other is
            // transparency.
            const QByteArray alpha = data.mid(body, length);
            layout.transparency = layout.colourType != 3 || alpha.count('\xFF') != alpha.size();
        } else if (type == "pHYs" && length >= 9 && data.at(body + 8) == 1) {  // unit: metre
            layout.dotsPerMeterX = static_cast<int>(Dword(data, body) & 0x7FFFFFFF);
            layout.dotsPerMeterY = static_cast<int>(Dword(data, body + 4) & 0x7FFFFFFF);
        } else if (type == "IDAT") {
            if (length > 0) {
                layout.imageChunks.emplace_back(body, length);
            }
        } else if (type == "IEND") {
            return true;
        }
        pos = body + length + 4;
    }
    // The data ran out before IEND, so the file is cut short.
    return false;
}

bool ReadPngLayout(const QByteArray& data, PngLayout& layout) {
    if (!ReadPngChunks(data, layout)) {
        return false;
    }
    qsizetype size = 0;
    for (const auto& [offset, length] : layout.imageChunks) {
        size += length;
    }
    layout.imageData.reserve(size);
    for (const auto& [offset, length] : layout.imageChunks) {
        layout.imageData.append(data.constData() + offset, length);
    }
    return true;
}

QByteArray TakeImageData(QByteArray&& file, const PngLayout& layout) {
    QByteArray joined = std::move(file);
    // data() first makes a copy if another QByteArray still shares the bytes; the offsets hold
    // either way.
    char* bytes = joined.data();
    qsizetype size = 0;
    // Each chunk's data moves down over the chunk headers before it, never over data not yet moved.
    for (const auto& [offset, length] : layout.imageChunks) {
        std::memmove(bytes + size, bytes + offset, static_cast<size_t>(length));
        size += length;
    }
    joined.truncate(size);
    return joined;
}
