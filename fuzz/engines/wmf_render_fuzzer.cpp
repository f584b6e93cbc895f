// Fuzzes metafile rendering: the placeable frame read by hand (wmf_frame.h) and libwmf playing the records
// into a picture that comes back as a PNG. A crash, a leak or any answer other than a picture of the size
// libwmf gave or a std::runtime_error is a finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <QByteArray>
#include <QImage>

#include "engines/image/wmf_renderer.h"

// libwmf sizes a bitmap from its header before reading its bits, so a few bytes can ask for gigabytes.
// libwmf copes with a refused request (it leaves the bitmap out): the sanitizer's allocator refuses
// requests above 1 GiB instead of ending the run, below libFuzzer's own limit for one request (2 GiB).
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A low resolution keeps a metafile that claims a page-sized frame quick to draw.
    constexpr int kDpi = 24;
    try {
        const QImage image = RenderWmf(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), kDpi, kDpi);
        if (image.isNull() || image.format() != QImage::Format_RGB32) {
            __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
