// Test-side Modified Huffman encoder: turns rows of a BilevelRaster into the bit-reversed MH data of
// SFF line records, from the T.4 code tables in sff/mh_tools.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The runs of a row (1 = white), white first: a row that starts black begins with a white run of 0.
std::vector<int> RowRuns(const std::uint8_t* row, int width);

// MH codes of alternating runs starting white, least significant bit first, the last byte padded
// with zeros. A run of 2624 or more is written as T.4 writes it: 2560 make-up codes until the rest
// fits one make-up and one terminating code.
std::vector<std::uint8_t> EncodeMHRuns(std::span<const int> runs);
std::vector<std::uint8_t> EncodeMHRow(const std::uint8_t* row, int width);

// Packs a string of '0' and '1' (blanks ignored), first bit first, least significant bit first.
std::vector<std::uint8_t> BitsLsbFirst(std::string_view bits);
