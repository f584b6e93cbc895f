#include "engines/image/wmf_renderer.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engines/image/wmf_frame.h"

namespace {

// 16384 x 16384 pixels: a metafile claiming more is damaged or hostile, not a page-sized picture.
constexpr unsigned long long kMaxPixels = 1ULL << 28;

const char* ErrorText(wmf_error_t error) {
    switch (error) {
        case wmf_E_InsMem:
            return "out of memory";
        case wmf_E_BadFile:
            return "unreadable file";
        case wmf_E_BadFormat:
            return "damaged metafile";
        case wmf_E_EOF:
            return "unexpected end of the metafile";
        default:
            return "rendering failed";
    }
}

// Owns one libwmf session.
class WmfSession {
  public:
    WmfSession() {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG | WMF_OPT_NO_ERROR;
        Check(wmf_api_create(&api_, flags, &options));
    }
    ~WmfSession() {
        if (api_ != nullptr) {
            if (opened_) {
                wmf_mem_close(api_);
            }
            wmf_api_destroy(api_);
        }
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    wmfAPI* Api() { return api_; }
    void Open(QByteArray& data) {
        Check(wmf_mem_open(api_, reinterpret_cast<unsigned char*>(data.data()), data.size()));
        opened_ = true;
    }

    static void Check(wmf_error_t error) {
        if (error != wmf_E_None) {
            throw std::runtime_error(std::string("Unable to render the metafile: ") + ErrorText(error));
        }
    }

  private:
    wmfAPI* api_ = nullptr;
    bool opened_ = false;
};

// gd's true-colour pixel: 7-bit alpha (0 opaque, 127 transparent) over 8-bit red, green, blue.
QRgb OverWhite(unsigned int pixel) {
    const int transparency = (pixel >> 24) & 0x7F;
    const int alpha = 255 - (transparency * 255 + 63) / 127;
    const auto blend = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    return qRgb(blend((pixel >> 16) & 0xFF), blend((pixel >> 8) & 0xFF), blend(pixel & 0xFF));
}

}  // namespace

QImage RenderWmf(const QByteArray& data, int dpiX, int dpiY) {
    QByteArray bytes = data;  // libwmf reads through a non-const pointer
    WmfSession session;
    session.Open(bytes);

    wmfD_Rect box;
    WmfSession::Check(wmf_scan(session.Api(), 0, &box));
    unsigned int width = 0;
    unsigned int height = 0;
    WmfSession::Check(wmf_display_size(session.Api(), &width, &height, dpiX, dpiY));
    if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height > kMaxPixels) {
        throw std::runtime_error("Unable to render the metafile: size " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    }

    // The frame, not just what is drawn, fills the bitmap; parts drawn outside the frame are cut off.
    WmfFrame frame;
    if (FindWmfFrame(data, frame)) {
        box.TL.x = frame.left;
        box.TL.y = frame.top;
        box.BR.x = frame.right;
        box.BR.y = frame.bottom;
    }
    wmf_gd_t* device = WMF_GD_GetData(session.Api());
    device->type = wmf_gd_image;
    device->bbox = box;
    device->width = width;
    device->height = height;
    WmfSession::Check(wmf_play(session.Api(), 0, &box));
    const int* pixels = device->gd_image != nullptr ? wmf_gd_image_pixels(device->gd_image) : nullptr;
    if (pixels == nullptr) {
        throw std::runtime_error("Unable to render the metafile: no picture");
    }

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) {
        throw std::runtime_error("Unable to render the metafile: out of memory");
    }
    for (unsigned int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        const int* source = pixels + static_cast<size_t>(y) * width;
        for (unsigned int x = 0; x < width; ++x) {
            line[x] = OverWhite(static_cast<unsigned int>(source[x]));
        }
    }
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    return image;
}
