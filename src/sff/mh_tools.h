// Modified Huffman code tables of ITU-T T.4 as structured fax files hold them, and their look-up.
// Codes are kept bit-reversed because SFF line data is read least significant bit first: the first
// bit of a code on the line is bit 0 of the stored value.
#pragma once

#include <cstdint>
#include <span>

enum class MHColour : std::uint8_t { White = 0, Black = 1 };

struct MHCode {
    std::uint16_t run;    // run length in pixels
    std::uint16_t code;   // bit-reversed code
    std::uint8_t length;  // in bits
};

// Runs 0-63 of one colour, in run order.
std::span<const MHCode> MHTerminatingCodes(MHColour colour);
// Runs 64-1728 of one colour in steps of 64, in run order.
std::span<const MHCode> MHMakeUpCodes(MHColour colour);
// Runs 1792-2560 in steps of 64, shared by both colours.
std::span<const MHCode> MHExtendedMakeUpCodes();

// Finds the code at the low end of a 16-bit window: a code matches when the window masked to the
// code's length equals it. Terminating codes are one search; make-up codes of the colour and then the
// extended make-up codes are the other; each table is searched in run order. Returns false when no
// code matches, leaving the outputs untouched.
bool MHSearchTerminationCode(std::uint16_t window, MHColour colour, int& code_length, int& run_length);
bool MHSearchMakeUp(std::uint16_t window, MHColour colour, int& code_length, int& run_length);

// One slot of the direct look-up table: the code that the low bits of a window start with, found in
// the same order as the two searches above (terminating codes first). Packed in 16 bits so that both
// tables together stay small enough for the first-level cache.
struct MHLookupEntry {
    std::uint16_t packed = 0;  // run << 4 | code length; length 0 means no code

    int Run() const { return packed >> 4; }
    int Length() const { return packed & 0xF; }
    bool IsCode() const { return (packed & 0xF) != 0; }
    // Terminating runs are below 64 and make-up runs are multiples of 64, so the run tells the kind.
    bool IsMakeUp() const { return packed >= (64 << 4); }
};

// Number of low window bits each colour's table is indexed by: the longest code of the colour.
inline constexpr int kMHWhiteLookupBits = 12;
inline constexpr int kMHBlackLookupBits = 13;

// The table for a colour, with 1 << kMH<Colour>LookupBits entries indexed by the low window bits.
const MHLookupEntry* MHLookupTable(MHColour colour);
