/*
 * Tests the Modified Huffman code tables, the two searches over them and the lookup table against
 * one another. The parameterised tests run once for white and once for black, with the window
 * width of that colour's lookup table. They first establish the order of the runs and the prefix
 * property, then compare the table with the searches for all 16-bit windows. A final set of
 * hand-written windows ties the bit order to known codes, so that tables and searches cannot agree
 * on a wrong order unnoticed.
 */
#include "sff/mh_tools.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ColourCase {
    const char* name;
    MHColour colour;
    int lookup_bits;
};

class MHToolsTest : public testing::TestWithParam<ColourCase> {};

// Joins the three tables a decoder of one colour has to tell apart. The extended make-up codes
// take no colour and so appear in both lists.
std::vector<MHCode> AllCodes(MHColour colour) {
    std::vector<MHCode> codes;
    for (auto table : {MHTerminatingCodes(colour), MHMakeUpCodes(colour), MHExtendedMakeUpCodes()}) {
        codes.insert(codes.end(), table.begin(), table.end());
    }
    return codes;
}

TEST_P(MHToolsTest, TablesHoldTheRunsOfT4InOrder) {
    const MHColour colour = GetParam().colour;
    for (int run = 0; run < 64; ++run) {
        EXPECT_EQ(MHTerminatingCodes(colour)[run].run, run);
    }
    // 27 codes in steps of 64 cover 64 to 64 * 27 = 1728.
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(MHMakeUpCodes(colour)[i].run, 64 * (i + 1));
    }
    // The extended codes continue at 1792 and end at 1792 + 64 * 12 = 2560.
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(MHExtendedMakeUpCodes()[i].run, 1792 + 64 * i);
    }
}

// A transcription slip in the tables would most likely break the prefix property (or, for a code
// moved between runs, is caught against libtiff's encoder in sff_libtiff_test).
TEST_P(MHToolsTest, CodesOfOneColourArePrefixFreeAndDistinctFromEol) {
    const std::vector<MHCode> codes = AllCodes(GetParam().colour);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const MHCode& a = codes[i];
        ASSERT_GT(a.length, 1);
        // A code longer than the window could not be told from the table index alone.
        ASSERT_LE(a.length, GetParam().lookup_bits);
        // No bits may be set above the code's length: a 4-bit code must be below 16.
        ASSERT_LT(a.code, 1u << a.length) << "run " << a.run;
        // EOL 000000000001 read least significant bit first is 0x800 in 12 bits.
        const unsigned shorter = std::min<unsigned>(a.length, 12);
        // For codes shorter than 12 bits the masked EOL is 0, so this demands at least one 1 bit.
        // From 12 bits on, the low 12 bits must differ from 0x800.
        EXPECT_NE(a.code & ((1u << shorter) - 1), 0x800u & ((1u << shorter) - 1)) << "run " << a.run;
        for (std::size_t j = i + 1; j < codes.size(); ++j) {
            const MHCode& b = codes[j];
            // The first bit of a code is bit 0, so one code is a prefix of another exactly when
            // their low bits agree over the shorter length.
            const unsigned common = std::min(a.length, b.length);
            EXPECT_NE(a.code & ((1u << common) - 1), b.code & ((1u << common) - 1))
                << "runs " << a.run << " and " << b.run;
        }
    }
}

TEST_P(MHToolsTest, LookupTableAgreesWithTheSearchesForEveryWindow) {
    const MHColour colour = GetParam().colour;
    const MHLookupEntry* table = MHLookupTable(colour);
    const unsigned mask = (1u << GetParam().lookup_bits) - 1;
    // The counter is wider than 16 bits on purpose; a 16-bit one would wrap to 0 after 0xFFFF and
    // the loop would not end.
    for (unsigned window = 0; window <= 0xFFFF; ++window) {
        // The table is indexed with the low bits, while the searches get the full window.
        // Agreement for all windows thus also shows that the higher bits have no influence.
        const MHLookupEntry entry = table[window & mask];
        int length = -1;
        int run = -1;
        if (MHSearchTerminationCode(static_cast<std::uint16_t>(window), colour, length, run)) {
            ASSERT_FALSE(entry.IsMakeUp()) << window;
        } else if (MHSearchMakeUp(static_cast<std::uint16_t>(window), colour, length, run)) {
            ASSERT_TRUE(entry.IsMakeUp()) << window;
        } else {
            ASSERT_FALSE(entry.IsCode()) << window;
            // Neither search found a code, so length and run hold nothing to compare.
            continue;
        }
        ASSERT_EQ(entry.Length(), length) << window;
        ASSERT_EQ(entry.Run(), run) << window;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, MHToolsTest,
                         testing::Values(ColourCase{"White", MHColour::White, kMHWhiteLookupBits},
                                         ColourCase{"Black", MHColour::Black, kMHBlackLookupBits}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MHSearch, ReadsCodesLeastSignificantBitFirst) {
    struct Case {
        std::uint16_t window;
        MHColour colour;
        bool make_up;
        int length;
        int run;
    };
    // Windows as they arrive from SFF data: the code's first bit is bit 0; higher bits are whatever
    // follows the code.
    const Case cases[] = {
        {0b10101100, MHColour::White, false, 8, 0},         // 00110101
        {0b1110, MHColour::White, false, 4, 2},             // 0111
        {0xF000 | 0b11011, MHColour::White, true, 5, 64},   // 11011
        {0b11, MHColour::Black, false, 2, 2},               // 11
        {0b1111000000, MHColour::Black, true, 10, 64},      // 0000001111
        {0b00010000000, MHColour::White, true, 11, 1792},   // 00000001000
        {0b00010000000, MHColour::Black, true, 11, 1792},   // shared by both colours
        {0b111110000000, MHColour::Black, true, 12, 2560},  // 000000011111
    };
    for (const Case& c : cases) {
        int length = 0;
        int run = 0;
        const bool found = c.make_up ? MHSearchMakeUp(c.window, c.colour, length, run)
                                     : MHSearchTerminationCode(c.window, c.colour, length, run);
        EXPECT_TRUE(found) << c.window;
        EXPECT_EQ(length, c.length) << c.window;
        EXPECT_EQ(run, c.run) << c.window;
    }
    int length = 0;
    int run = 0;
    // Eight zeros and a 1 start no white code, so both searches must refuse the window.
    EXPECT_FALSE(MHSearchTerminationCode(0b100000000, MHColour::White, length, run));  // 000000001
    EXPECT_FALSE(MHSearchMakeUp(0b100000000, MHColour::White, length, run));
}

}  // namespace
