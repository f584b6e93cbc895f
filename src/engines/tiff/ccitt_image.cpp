/*
 * Wraps CCITT fax data as a PDF image, and makes such data from a bitmap by letting libtiff write
 * a one-strip TIFF into memory. The callbacks receive the MemoryTiff as their handle and share its
 * buffer and position. EncodeGroup4 cuts the strip out of that buffer and hands it to
 * CcittPdfImage, which also serves data that is already coded.
 */
#include "engines/tiff/ccitt_image.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// A TIFF file in memory for libtiff's client interface: only what the Group 4 encoder writes.
struct MemoryTiff {
    std::vector<char> bytes;
    toff_t position = 0;
};

tmsize_t ReadMemory(thandle_t handle, void* into, tmsize_t size) {
    auto& file = *static_cast<MemoryTiff*>(handle);
    // A seek can leave the position past the end; the test keeps the unsigned subtraction from
    // wrapping, and the read then yields 0 bytes.
    const toff_t available = file.position < file.bytes.size() ? file.bytes.size() - file.position : 0;
    const auto count = static_cast<tmsize_t>(std::min<toff_t>(available, static_cast<toff_t>(size)));
    std::memcpy(into, file.bytes.data() + file.position, static_cast<size_t>(count));
    file.position += static_cast<toff_t>(count);
    return count;
}

tmsize_t WriteMemory(thandle_t handle, void* from, tmsize_t size) {
    auto& file = *static_cast<MemoryTiff*>(handle);
    const toff_t end = file.position + static_cast<toff_t>(size);
    // Grows only when the write passes the end; a gap left by a seek is filled with zeros. With 8
    // bytes held, writing 4 at position 10 gives 14.
    if (end > file.bytes.size()) {
        file.bytes.resize(end);
    }
    std::memcpy(file.bytes.data() + file.position, from, static_cast<size_t>(size));
    file.position = end;
    return size;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryTiff*>(handle);
    const toff_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.bytes.size() : 0;
    // The offset is unsigned, so a step back arrives as a huge value and the sum wraps to the
    // right position.
    file.position = base + offset;
    return file.position;
}

// Nothing is released here: EncodeGroup4 owns the buffer and still reads it after TIFFClose.
int CloseMemory(thandle_t) {
    return 0;
}
toff_t SizeMemory(thandle_t handle) {
    return static_cast<MemoryTiff*>(handle)->bytes.size();
}
// Zero means no mapping, so libtiff uses the read callback.
int MapMemory(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapMemory(thandle_t, void*, toff_t) {}

}  // namespace

PdfImage CcittPdfImage(QByteArray data, int columns, int rows, const CcittCoding& coding) {
    PdfImage image;
    image.width = columns;
    image.height = rows;
    image.bitsPerComponent = 1;
    image.colorSpace = "/DeviceGray";
    image.filter = "/CCITTFaxDecode";
    image.decodeParms = "<< /K " + QByteArray::number(coding.k) + " /Columns " + QByteArray::number(columns) +
                        " /Rows " + QByteArray::number(rows);
    // Both flags default to false in the PDF filter, so they are written only when true.
    if (coding.blackIs1) {
        image.decodeParms += " /BlackIs1 true";
    }
    if (coding.encodedByteAlign) {
        image.decodeParms += " /EncodedByteAlign true";
    }
    image.decodeParms += " >>";
    image.data = std::move(data);
    return image;
}

PdfImage EncodeGroup4(const QImage& mono) {
    // Format_Mono keeps the leftmost pixel in the high bit, which matches the fill order set
    // below.
    if (mono.format() != QImage::Format_Mono || mono.isNull()) {
        throw std::logic_error("Group 4 encoding needs a one-bit page");
    }
    MemoryTiff file;
    TIFF* tiff = TIFFClientOpen("page", "w", &file, ReadMemory, WriteMemory, SeekMemory, CloseMemory,
                                SizeMemory, MapMemory, UnmapMemory);
    if (tiff == nullptr) {
        throw std::runtime_error("Unable to encode the page as Group 4");
    }
    const auto width = static_cast<uint32_t>(mono.width());
    const auto height = static_cast<uint32_t>(mono.height());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // The page's black is bit 0, as min-is-black has it: written that way, the data's "white" runs are
    // black pixels, which the PDF is told with BlackIs1.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    // One strip holds the whole page, so strip 0 is all the coded data.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    bool written = true;
    // A QImage row is padded to 4 bytes: 33 pixels take 8 bytes, of which libtiff needs 5. The
    // copy gives it a writable buffer.
    std::vector<uint8_t> row(static_cast<size_t>(mono.bytesPerLine()));
    for (uint32_t y = 0; y < height && written; ++y) {
        std::memcpy(row.data(), mono.constScanLine(static_cast<int>(y)), row.size());
        written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    // Flushing puts the strip into the buffer, so that its offset and length can be asked for
    // while the handle is still open.
    written = written && TIFFFlushData(tiff) == 1;
    const uint64_t offset = written ? TIFFGetStrileOffset(tiff, 0) : 0;
    const uint64_t length = written ? TIFFGetStrileByteCount(tiff, 0) : 0;
    TIFFClose(tiff);
    if (!written || length == 0 || offset + length > file.bytes.size()) {
        throw std::runtime_error("Unable to encode the page as Group 4");
    }
    // Copies the strip, as the buffer ends with this function.
    QByteArray data(file.bytes.data() + offset, static_cast<qsizetype>(length));
    CcittCoding coding;
    coding.blackIs1 = true;
    return CcittPdfImage(std::move(data), mono.width(), mono.height(), coding);
}
