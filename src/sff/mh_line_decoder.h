// Decodes one scan line of one-dimensional Modified Huffman data, as an SFF line record holds it,
// into a row of a BilevelRaster. Table-driven: each run costs one or two table look-ups.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the `length` bytes at `data` (read least significant bit first, starting white) into
// `row`, which must hold (line_length + 7) / 8 bytes that are all 0 (black): white runs are set to 1
// bits. A run reaching past the line is cut at line_length, and decoding stops there; bytes left in
// the record are ignored. At least one run is decoded, even for a line length of 0.
//
// Throws ESFF with SSFFNoCodeInWindow when the bits left are all zero, SSFFNoMakeUpOrTC when no code
// matches, SSFFMakeUpWithoutTC when a make-up code is not followed by a terminating code of its colour
// and SSFFUnexpectedStreamEnd when a code runs past the record's last bit.
void DecodeMHLine(const std::uint8_t* data, std::size_t length, int line_length, std::uint8_t* row);
