/*
 * Makes the test pictures: Qt paints and encodes them, ImageMagick's convert turns a PNG into a
 * GIF, and the metafile is put together word by word. WriteTwoColourWmf collects the drawing
 * records in a buffer of their own first, because the metafile header in front of them states
 * their size. It then writes the placeable header, the metafile header and the records in that
 * order. SaveImage throws when a picture cannot be written or converted, so a test does not go on
 * with a missing fixture.
 */
#include "support/test_files.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

QImage TwoColourImage(int width, int height, int dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kRightColour);
    // The temporary painter ends with this statement, before the image is used again. With an odd
    // width the middle column stays in the right colour: 5 pixels are 2 left and 3 right.
    QPainter(&image).fillRect(0, 0, width / 2, height, kLeftColour);
    // Qt keeps the resolution in dots per metre: 300 dpi becomes 11811.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QByteArray PlainPng(const QColor& colour, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void SaveImage(const QImage& image, const std::string& path, const char* format) {
    if (std::string(format) == "gif") {
        const std::string png = path + ".png";
        // The nested call takes the Qt path below, as its format is "png".
        SaveImage(image, png, "png");
        QProcess convert;
        // The "gif:" prefix sets the output format whatever the ending of the path is.
        convert.start("convert", {QString::fromStdString(png), QString::fromStdString("gif:" + path)});
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0) {
            throw std::runtime_error("convert failed: " + convert.readAllStandardError().toStdString());
        }
        std::filesystem::remove(png);
        return;
    }
    if (!image.save(QString::fromStdString(path), format, 95)) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {

// A buffer of little-endian values, as metafiles store them: Word(0x0103) appends 03 and then 01,
// and Dword puts its low word first. Bits above the lowest 16 of a Word are dropped.
class WmfBytes {
  public:
    void Word(int value) {
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    void Dword(uint32_t value) {
        Word(static_cast<int>(value & 0xFFFF));
        Word(static_cast<int>(value >> 16));
    }
    // A record: size in 16-bit words, function number, parameters.
    void Record(int function, const std::vector<int>& parameters) {
        // The size counts the whole record: two words for the size itself, one for the function
        // number, then the parameters. SELECTOBJECT with one parameter is 4 words.
        Dword(static_cast<uint32_t>(3 + parameters.size()));
        Word(function);
        for (int p : parameters) {
            Word(p);
        }
    }
    std::string bytes;
};

// COLORREF as two words: red and green in the first, blue in the second.
std::vector<int> Colour(const QColor& c) {
    // kLeftColour (230, 20, 20) gives 230 + 20 * 256 = 5350 and 20.
    return {c.red() | c.green() << 8, c.blue()};
}

}  // namespace

void WriteTwoColourWmf(const std::string& path, double widthInches, double heightInches, bool drawRight,
                       bool scalable) {
    constexpr int kUnitsPerInch = 1000;
    // Coordinates are signed 16-bit numbers in the file, so at 1000 units per inch a side can be
    // at most 32.767 inches.
    const int width = static_cast<int>(widthInches * kUnitsPerInch);
    const int height = static_cast<int>(heightInches * kUnitsPerInch);

    WmfBytes records;
    if (scalable) {
        records.Record(0x0103, {8});  // SETMAPMODE MM_ANISOTROPIC
    }
    records.Record(0x020B, {0, 0});           // SETWINDOWORG y, x
    records.Record(0x020C, {height, width});  // SETWINDOWEXT y, x
    records.Record(0x02FA, {5, 0, 0, 0, 0});  // CREATEPENINDIRECT PS_NULL -> object 0
    records.Record(0x012D, {0});              // SELECTOBJECT 0
    const QColor colours[] = {kLeftColour, kRightColour};
    for (int half = 0; half < (drawRight ? 2 : 1); ++half) {
        std::vector<int> brush = {0};  // BS_SOLID
        for (int w : Colour(colours[half])) {
            brush.push_back(w);
        }
        brush.push_back(0);
        // A new object takes the lowest free slot. The pen holds slot 0, so the brush gets 1, and
        // deleting it at the end of the pass frees 1 for the second brush.
        records.Record(0x02FC, brush);  // CREATEBRUSHINDIRECT -> object 1
        records.Record(0x012D, {1});    // SELECTOBJECT 1
        // A width of 2000 gives 0 to 1000 for the first half and 1000 to 2000 for the second.
        const int left = half * width / 2;
        const int right = left + width / 2;
        records.Record(0x041B, {height, right, 0, left});  // RECTANGLE bottom, right, top, left
        records.Record(0x01F0, {1});                       // DELETEOBJECT 1
    }
    records.Record(0x0000, {});  // end of file

    WmfBytes file;
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum of the words before.
    WmfBytes placeable;
    placeable.Dword(0x9AC6CDD7u);
    placeable.Word(0);
    for (int v : {0, 0, width, height}) {
        placeable.Word(v);
    }
    placeable.Word(kUnitsPerInch);
    placeable.Dword(0);
    int checksum = 0;
    for (size_t i = 0; i < placeable.bytes.size(); i += 2) {
        // The ten words so far are read back low byte first and combined by XOR. Without the
        // unsigned casts a byte of 0x80 or more would be sign-extended and spoil the high byte.
        checksum ^= static_cast<unsigned char>(placeable.bytes[i]) |
                    static_cast<unsigned char>(placeable.bytes[i + 1]) << 8;
    }
    placeable.Word(checksum);
    file.bytes = placeable.bytes;
    // Metafile header: disk file, 9-word header, version 3.0, size in words, objects, largest record.
    const uint32_t words = static_cast<uint32_t>((18 + records.bytes.size()) / 2);
    file.Word(1);
    file.Word(9);
    file.Word(0x0300);
    file.Dword(words);
    // At most two objects exist at once, the pen and one brush. The largest record below is 3 + 5
    // = 8 words; those of the brush and the rectangle have 7.
    file.Word(2);
    file.Dword(8);  // CREATEPENINDIRECT
    file.Word(0);
    file.bytes += records.bytes;
    std::ofstream(path, std::ios::binary) << file.bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
