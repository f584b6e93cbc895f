// Crc32: zlib's crc32, which works on several bytes per step; a PNG file's chunks are checked whole with it.
#include "core/crc32.h"

#include <zlib.h>

#include <algorithm>

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length) {
    const auto* p = static_cast<const Bytef*>(data);
    // zlib takes at most a uInt of bytes per call.
    while (length > 0) {
        const size_t step = std::min<size_t>(length, 1u << 30);
        crc = static_cast<uint32_t>(::crc32(crc, p, static_cast<uInt>(step)));
        p += step;
        length -= step;
    }
    return crc;
}
