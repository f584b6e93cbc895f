#include "engines/image/wmf_renderer.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engines/image/wmf_frame.h"

namespace {

// 16384 x 16384 pixels: a metafile claiming more is damaged or hostile, not a page-sized picture.
constexpr unsigned long long kMaxPixels = 1ULL << 28;

// The picture comes back through Qt's image reader, which refuses pictures larger than its allocation
// limit (as it does every other picture the engines read); larger ones are refused before libwmf draws them.
unsigned long long MaxPixels() {
    const int limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0) {
        return kMaxPixels;
    }
    constexpr unsigned long long kBytesPerPixel = 4;
    return std::min(kMaxPixels,
                    static_cast<unsigned long long>(limitMegabytes) * 1024 * 1024 / kBytesPerPixel);
}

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

// Collects the PNG that libwmf's gd back end writes at the end of wmf_play.
int AppendToBuffer(void* context, char* buffer, int length) {
    if (length > 0) {
        static_cast<QByteArray*>(context)->append(buffer, length);
    }
    return length;
}

}  // namespace

QImage RenderWmf(const QByteArray& data, int dpiX, int dpiY) {
    if (!WmfLargestRecordFits(data)) {
        throw std::runtime_error(std::string("Unable to render the metafile: ") + ErrorText(wmf_E_BadFormat));
    }
    QByteArray bytes = data;  // libwmf reads through a non-const pointer
    WmfSession session;
    session.Open(bytes);

    wmfD_Rect box;
    WmfSession::Check(wmf_scan(session.Api(), 0, &box));
    unsigned int width = 0;
    unsigned int height = 0;
    WmfSession::Check(wmf_display_size(session.Api(), &width, &height, dpiX, dpiY));
    if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height > MaxPixels()) {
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
    // libwmf hands a picture drawn as wmf_gd_image to the caller, who cannot free it (libwmf does not
    // export gdImageDestroy). Written as a PNG, the picture is destroyed by libwmf right after; the PNG is
    // lossless, so the pixels are the same. (libwmf's SVG output is no substitute: it fills every shape at
    // half opacity, rounds colours to named ones, leaves bitmaps in files of their own and writes text
    // bytes unconverted into UTF-8 XML, which a reader then refuses whole.)
    wmf_gd_t* device = WMF_GD_GetData(session.Api());
    if ((device->flags & WMF_GD_SUPPORTS_PNG) == 0) {
        throw std::runtime_error("Unable to render the metafile: libwmf was built without PNG output");
    }
    QByteArray png;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = AppendToBuffer;
    device->bbox = box;
    device->width = width;
    device->height = height;
    WmfSession::Check(wmf_play(session.Api(), 0, &box));

    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        throw std::runtime_error(
            "Unable to render the metafile: " +
            (png.isEmpty() ? std::string("no picture") : reader.errorString().toStdString()));
    }
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    return image;
}
