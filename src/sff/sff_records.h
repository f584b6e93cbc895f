// The record-type bytes of a structured fax file and the sizes of its headers, shared by the page listing,
// the page image and the decoder. The file format is described in doc/sff.md.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kPageHeaderId = 254;     // a page header record starts with this byte
inline constexpr std::uint8_t kLongLine = 0;           // a line record with a 2-byte length follows
inline constexpr std::uint8_t kLastShortLine = 216;    // 1..216: a line record of that many bytes
inline constexpr std::uint8_t kLastWhiteLines = 253;   // 217..253: that many minus 216 white lines
inline constexpr std::uint8_t kUserInformation = 255;  // a user information record
inline constexpr std::size_t kMinPageHeaderLength = 16;
inline constexpr std::size_t kDocumentHeaderSize = 20;
