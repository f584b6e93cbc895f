/*
 * Works out the rectangle, in pixels of 1/72 inch, that a placeable WMF's bounding box covers once
 * the player has applied the file's coordinate records. FindWmfFrame reads the box, then feeds the
 * records in file order to a Mapping until the first one that may draw, and converts two opposite
 * corners. The order matters, because a viewport origin is scaled by the state in force when it is
 * set. WmfLargestRecordFits is a separate check of the header's record size against the file's
 * length.
 */
#include "engines/image/wmf_frame.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int kPlaceableSize = 22;
constexpr int kHeaderSize = 18;

enum : int {
    kSetMapMode = 0x0103,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
};

// These are the mode numbers stored in the file, counted up from 1 to 8 for kAnisotropic, so their
// order must not change.
enum : int { kText = 1, kLoMetric, kHiMetric, kLoEnglish, kHiEnglish, kTwips, kIsotropic, kAnisotropic };

// Records that change no pixel; the frame is taken at the first record that is not one of them.
bool ChangesNoPixel(int function) {
    switch (function) {
        case 0x0201:  // SETBKCOLOR
        case 0x0102:  // SETBKMODE
        case 0x0104:  // SETROP2
        case 0x0106:  // SETPOLYFILLMODE
        case 0x0107:  // SETSTRETCHBLTMODE
        case 0x0108:  // SETTEXTCHAREXTRA
        case 0x0209:  // SETTEXTCOLOR
        case 0x020A:  // SETTEXTJUSTIFICATION
        case 0x012E:  // SETTEXTALIGN
        case 0x0231:  // SETMAPPERFLAGS
        case 0x001E:  // SAVEDC
        case 0x012D:  // SELECTOBJECT
        case 0x01F0:  // DELETEOBJECT
        case 0x00F7:  // CREATEPALETTE
        case 0x0234:  // SELECTPALETTE
        case 0x0035:  // REALIZEPALETTE
        case 0x02FA:  // CREATEPENINDIRECT
        case 0x02FB:  // CREATEFONTINDIRECT
        case 0x02FC:  // CREATEBRUSHINDIRECT
        case 0x0142:  // DIBCREATEPATTERNBRUSH
        case 0x06FF:  // CREATEREGION
        case 0x0626:  // ESCAPE
            return true;
        // An unknown record counts as drawing and so ends the search for the frame.
        default:
            return false;
    }
}

// WMF numbers are stored low byte first: the bytes 34 12 give 0x1234.
int Word(const QByteArray& data, qsizetype at) {
    return static_cast<unsigned char>(data.at(at)) | static_cast<unsigned char>(data.at(at + 1)) << 8;
}

// The cast brings back the sign: 0xFFFF becomes -1.
int SignedWord(const QByteArray& data, qsizetype at) {
    return static_cast<int16_t>(Word(data, at));
}

uint32_t Dword(const QByteArray& data, qsizetype at) {
    return static_cast<uint32_t>(Word(data, at)) | static_cast<uint32_t>(Word(data, at + 2)) << 16;
}

// The player's coordinate state: device = (logical - window origin) * pixel size - viewport origin, where
// the pixel size is fixed by the map mode, or viewport extent / window extent in the scalable modes.
class Mapping {
  public:
    // Until a map mode is set, one unit is 72 / unitsPerInch pixels: 0.05 at 1440 units per inch.
    explicit Mapping(int unitsPerInch) : fixedPixel_(72.0 / unitsPerInch) {}

    bool SetMode(int mode) {
        switch (mode) {
            case kText:
                fixedPixel_ = 1;
                break;
            case kLoMetric:
                // A tenth of a millimetre at 72 pixels per inch, about 0.283 pixels.
                fixedPixel_ = 72 * 0.1 / 25.4;
                break;
            case kHiMetric:
                fixedPixel_ = 72 * 0.01 / 25.4;
                break;
            case kLoEnglish:
                fixedPixel_ = 0.72;
                break;
            case kHiEnglish:
                fixedPixel_ = 0.072;
                break;
            case kTwips:
                fixedPixel_ = 0.05;
                break;
            case kIsotropic:
            case kAnisotropic:
                // fixedPixel_ is left alone, so it is still there if a later record leaves the
                // scalable mode.
                scalable_ = true;
                return true;
            default:
                break;  // the player keeps the placeable file's own units
        }
        scalable_ = false;
        return true;
    }
    void SetWindowOrigin(int x, int y) { windowX_ = x, windowY_ = y; }
    void SetWindowExtent(int x, int y) { windowWidth_ = x, windowHeight_ = y, windowExtentSet_ = true; }
    void SetViewportExtent(int x, int y) { viewportWidth_ = x, viewportHeight_ = y; }
    // Converted to pixels at once, with the pixel size of this moment; a later change of mode or
    // extent does not rescale it. Fails when a scalable mode has no usable extents yet.
    bool SetViewportOrigin(int x, int y) {
        double pixelX = 0;
        double pixelY = 0;
        if (!Pixel(pixelX, pixelY)) {
            return false;
        }
        viewportX_ = x * pixelX;
        viewportY_ = y * pixelY;
        return true;
    }

    bool ToDevice(int x, int y, float& deviceX, float& deviceY) const {
        double pixelX = 0;
        double pixelY = 0;
        if (!Pixel(pixelX, pixelY)) {
            return false;
        }
        deviceX = static_cast<float>((x - windowX_) * pixelX - viewportX_);
        deviceY = static_cast<float>((y - windowY_) * pixelY - viewportY_);
        return true;
    }

  private:
    bool Pixel(double& x, double& y) const {
        if (scalable_) {
            // Without a window extent there is no scale to compute, and a zero would divide by
            // zero or flatten the frame.
            if (!windowExtentSet_ || windowWidth_ == 0 || windowHeight_ == 0 || viewportWidth_ == 0 ||
                viewportHeight_ == 0) {
                return false;
            }
            // A viewport of 1024 over a window of 2048 gives 0.5 pixels per unit; extents of
            // opposite sign give a negative size, which mirrors the axis.
            x = static_cast<double>(viewportWidth_) / windowWidth_;
            y = static_cast<double>(viewportHeight_) / windowHeight_;
            return true;
        }
        // In the fixed modes only the sign of the window extent counts, to mirror the axis; its
        // size is ignored.
        x = windowWidth_ < 0 ? -fixedPixel_ : fixedPixel_;
        y = windowHeight_ < 0 ? -fixedPixel_ : fixedPixel_;
        return true;
    }

    double fixedPixel_;
    bool scalable_ = false;
    int windowX_ = 0;
    int windowY_ = 0;
    int windowWidth_ = 1;
    int windowHeight_ = 1;
    bool windowExtentSet_ = false;
    int viewportWidth_ = 1024;
    int viewportHeight_ = 1024;
    double viewportX_ = 0;
    double viewportY_ = 0;
};

}  // namespace

bool FindWmfFrame(const QByteArray& data, WmfFrame& frame) {
    if (data.size() < kPlaceableSize + kHeaderSize || Dword(data, 0) != kPlaceableKey) {
        return false;
    }
    const int left = SignedWord(data, 6);
    const int top = SignedWord(data, 8);
    const int right = SignedWord(data, 10);
    const int bottom = SignedWord(data, 12);
    const int unitsPerInch = Word(data, 14);
    if (unitsPerInch == 0 || left == right || top == bottom) {
        return false;
    }
    Mapping mapping(unitsPerInch);

    // The second word of the standard header is its own length in 16-bit words: 9 words put the
    // first record at 22 + 18 = 40.
    qsizetype pos = kPlaceableSize + 2 * static_cast<qsizetype>(Word(data, kPlaceableSize + 2));
    while (pos + 6 <= data.size()) {
        const uint32_t words = Dword(data, pos);
        const int function = Word(data, pos + 4);
        // Three words are the size and function fields themselves. A smaller value would move
        // `pos` too little or not at all, and a larger one than the rest of the file would read
        // past its end.
        if (words < 3 || words > static_cast<uint32_t>((data.size() - pos) / 2)) {
            return false;
        }
        const qsizetype parameters = pos + 6;
        const uint32_t count = words - 3;
        if (function == 0) {
            break;  // end of the metafile without drawing
        }
        if (function == kSetMapMode && count >= 1) {
            mapping.SetMode(Word(data, parameters));
        } else if ((function == kSetWindowOrg || function == kSetWindowExt || function == kSetViewportOrg ||
                    function == kSetViewportExt) &&
                   count >= 2) {
            // The parameters are stored y first.
            const int y = SignedWord(data, parameters);
            const int x = SignedWord(data, parameters + 2);
            if (function == kSetWindowOrg) {
                mapping.SetWindowOrigin(x, y);
            } else if (function == kSetWindowExt) {
                mapping.SetWindowExtent(x, y);
            } else if (function == kSetViewportExt) {
                mapping.SetViewportExtent(x, y);
            } else if (!mapping.SetViewportOrigin(x, y)) {
                return false;
            }
        } else if (!ChangesNoPixel(function)) {
            break;
        }
        pos += 2 * static_cast<qsizetype>(words);
    }

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!mapping.ToDevice(left, top, x1, y1) || !mapping.ToDevice(right, bottom, x2, y2)) {
        return false;
    }
    // A mirrored axis swaps the corners, so they are put in order again.
    frame = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return frame.right > frame.left && frame.bottom > frame.top;
}

bool WmfLargestRecordFits(const QByteArray& data) {
    const qsizetype header = data.size() >= 4 && Dword(data, 0) == kPlaceableKey ? kPlaceableSize : 0;
    if (data.size() < header + kHeaderSize) {
        return true;  // too short for a header: libwmf itself refuses it
    }
    constexpr int kLargestRecordAt = 12;  // the header's byte offset of the size, which is in 16-bit words
    // Computed in 64 bits, since doubling a count of 0x80000000 words would wrap to 0 in 32.
    const uint64_t largest = 2ULL * Dword(data, header + kLargestRecordAt);
    return largest <= static_cast<uint64_t>(data.size() - header);
}
