// Fuzzes metafile rendering: the placeable frame read by hand (wmf_frame.h) and libwmf playing the records
// into a picture that comes back as a PNG. A crash, a leak or any answer other than a picture of the size
// libwmf gave or a std::runtime_error is a finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "engines/image/wmf_renderer.h"

// libwmf sizes a bitmap from its header before reading its bits, so a few bytes can ask for gigabytes,
// and then fills it pixel by pixel (minutes under the sanitizer for a bitmap of hundreds of megabytes).
// libwmf copes with a refused request (it leaves the bitmap out): the sanitizer's allocator refuses
// requests above 32 MiB instead of ending the run. No metafile of the fuzzer's few hundred bytes holds
// a bitmap that large; the pictures it draws are kept below that by Qt's image limit, set here.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QImageReader::setAllocationLimit(16);  // megabytes: 4 Mpixel pictures
    return 0;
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
