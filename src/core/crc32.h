// Crc32: the standard CRC-32 (reflected polynomial 0xEDB88320, zlib's), used to hash the names of the INI
// reader and to check the chunks of a PNG file. Crc32Update continues a running value: start it with 0.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t Crc32(const void* data, size_t length) {
    return Crc32Update(0, data, length);
}
