// Decoding of single pages: row doubling, the record kinds, runs at the line's end, and the errors
// that malformed line data raises.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "mh_encoder.h"
#include "raster_compare.h"
#include "sff/sff.h"
#include "sff_builder.h"
#include "sff_test_support.h"
#include "text_page.h"

namespace {

// A raster of one row per entry, each row given as its runs, white first.
BilevelRaster RowsOfRuns(int width, const std::vector<std::vector<int>>& rows) {
    // A set bit is white, so only white runs are painted, and black runs keep the 0 bits that the
    // new raster is taken to start with. For {10, 20, 34} at width 64, pixels 0 to 9 and 30 to 63
    // are set.
    BilevelRaster raster(width, static_cast<int>(rows.size()));
    for (int y = 0; y < raster.Height(); ++y) {
        int x = 0;
        bool white = true;
        for (int run : rows[static_cast<std::size_t>(y)]) {
            // Runs that reach past the width are cut here, so a list may add up to more than the
            // row holds.
            for (int i = x; i < std::min(width, x + run); ++i) {
                if (white) {
                    raster.Row(y)[i >> 3] =
                        static_cast<std::uint8_t>(raster.Row(y)[i >> 3] | 0x80 >> (i & 7));
                }
            }
            x += run;
            // The colour changes after a run of 0 as well, which is how {0, 5, 59} starts its row
            // with black.
            white = !white;
        }
    }
    return raster;
}

int WhitePixels(const BilevelRaster& raster, int y) {
    int count = 0;
    for (int x = 0; x < raster.Width(); ++x) {
        count += raster.IsWhite(x, y);
    }
    return count;
}

struct ResolutionCase {
    const char* name;
    int vertical_code;
    int horizontal_code;
    // Raster rows that one coded line becomes: 2 for vertical code 0, otherwise 1 in these cases.
    // The expected height and the choice of source row both come from it.
    int rows_per_line;
    int vertical_dpi;
    int horizontal_dpi;
};

class SFFResolutionTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(SFFResolutionTest, PageDecodesToItsLinesWithRowsDoubledOnlyForCode0) {
    const ResolutionCase& c = GetParam();
    const BilevelRaster source = MakeTextPage(1728, 160, 7);
    MemorySFFFile sff(SffBuilder().Page(1728, c.vertical_code, c.horizontal_code).Rows(source).Build());
    sff.List();
    ASSERT_EQ(sff.GetPageCount(), 1);
    TSFFGraphic& page = *sff.GetGraphics(0);
    EXPECT_EQ(page.GetLineLength(), 1728);
    EXPECT_EQ(page.GetLineCount(), 160);
    EXPECT_EQ(page.GetResolutionVertical(), c.vertical_dpi);
    EXPECT_EQ(page.GetResolutionHorizontal(), c.horizontal_dpi);
    EXPECT_FALSE(page.HasBitmap());

    const BilevelRaster& bitmap = page.GetBitmap();
    EXPECT_TRUE(page.HasBitmap());
    EXPECT_EQ(page.GetWidth(), 1728);
    EXPECT_EQ(page.GetHeight(), 160 * c.rows_per_line);
    EXPECT_EQ(bitmap.XResolution(), c.horizontal_dpi);
    EXPECT_EQ(bitmap.YResolution(), c.vertical_dpi);
    BilevelRaster expected(1728, 160 * c.rows_per_line);
    for (int y = 0; y < expected.Height(); ++y) {
        // A row of 1728 pixels takes 216 bytes. With two rows per line, expected rows 0 and 1 both
        // copy source row 0, rows 2 and 3 copy row 1, and so on.
        std::memcpy(expected.Row(y), source.Row(y / c.rows_per_line), 216);
    }
    EXPECT_TRUE(SamePixels(bitmap, expected));
}

// The unknown codes 2 and 1 must still decode, one row per line, with 0 reported for both
// resolutions.
INSTANTIATE_TEST_SUITE_P(Codes, SFFResolutionTest,
                         testing::Values(ResolutionCase{"Standard", 0, 0, 2, 98, 203},
                                         ResolutionCase{"Fine", 1, 0, 1, 196, 203},
                                         ResolutionCase{"UnknownCodes", 2, 1, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SFFDecode, WhiteLineRecordsGiveOneToThirtySevenWhiteLines) {
    // The white run of 0 makes this line black across all 100 pixels, so a wrong number of white
    // lines shows up as a misplaced black row.
    const std::vector<std::uint8_t> black = EncodeMHRuns(std::vector<int>{0, 100});
    for (std::uint8_t record : {217, 220, 253}) {
        // 217 stands for one line, 220 for four and 253 for 37; the black lines before and after
        // add the other two rows.
        const int lines = record - 216;
        const BilevelRaster bitmap =
            DecodeOnlyPage(SffBuilder().Page(100).Line(black).Raw({record}).Line(black).Build());
        ASSERT_EQ(bitmap.Height(), lines + 2) << int{record};
        EXPECT_EQ(WhitePixels(bitmap, 0), 0);
        for (int y = 1; y <= lines; ++y) {
            EXPECT_EQ(WhitePixels(bitmap, y), 100) << int{record} << " row " << y;
        }
        EXPECT_EQ(WhitePixels(bitmap, lines + 1), 0);
        // A white-line record fills whole bytes; a decoded line leaves the bits past the width black.
        EXPECT_EQ(bitmap.Row(1)[12], 0xFF);
        // Byte 12 holds pixels 96 to 103, so its last four bits lie past the width of 100. Only a
        // look at the raw byte shows them, as WhitePixels stops at the width.
        EXPECT_EQ(bitmap.Row(0)[12], 0x00);
    }
}

TEST(SFFDecode, UserInformationIsSkippedAndAddsNoLine) {
    const BilevelRaster source = RowsOfRuns(64, {{10, 20, 34}, {0, 5, 59}});
    const BilevelRaster plain = DecodeOnlyPage(SffBuilder().Page(64).Row(source, 0).Row(source, 1).Build());
    // Bytes 254 inside user information must not be taken for the end of the page.
    const std::vector<std::uint8_t> info = {254, 0, 254};
    // One block stands between the lines and one after the last, right before the page's real
    // closing 254. A block taken for a line or a page end would change the height or the pixels.
    const BilevelRaster with_info = DecodeOnlyPage(
        SffBuilder().Page(64).Row(source, 0).UserInfo(info).Row(source, 1).UserInfo(info).Build());
    EXPECT_TRUE(SamePixels(plain, source));
    EXPECT_TRUE(SamePixels(with_info, source));
}

TEST(SFFDecode, LongLineRecordsCarryTheirSixteenBitLength) {
    // Runs of 1 and 2 pixels make a line of more than 216 bytes, which needs a long record.
    std::vector<int> runs;
    // The loop runs 683 times and the runs add up to 2049, one more than the line. The last black
    // run therefore keeps one pixel of its two, cut alike by RowsOfRuns and by the decoder.
    for (int x = 0; x < 2048; x += 3) {
        runs.push_back(1);
        runs.push_back(2);
    }
    const BilevelRaster source = RowsOfRuns(2048, {runs, {2048}});
    const std::vector<std::uint8_t> busy = EncodeMHRuns(runs);
    // Line switches to the long form only above 216 bytes; without this check a shorter encoding
    // would leave that switch untested.
    ASSERT_GT(busy.size(), 216u);
    const std::vector<std::uint8_t> file =
        SffBuilder().Page(2048).Line(busy).LongLine(EncodeMHRuns(std::vector<int>{2048})).Build();
    EXPECT_EQ(file[20 + 18], 0);  // the first record is a long line
    EXPECT_TRUE(SamePixels(DecodeOnlyPage(file), source));
}

TEST(SFFDecode, RunsAreCutAtTheLineLengthAndTheNextLineStartsWhite) {
    // 200 white, then 200 black of which 100 fit; the codes after the cut are never read.
    const std::vector<std::uint8_t> record = EncodeMHRuns(std::vector<int>{200, 200, 50, 7});
    const BilevelRaster bitmap =
        DecodeOnlyPage(SffBuilder().Page(300).Line(record).Line(EncodeMHRuns(std::vector<int>{300})).Build());
    EXPECT_TRUE(SamePixels(bitmap, RowsOfRuns(300, {{200, 100}, {300}})));
}

TEST(SFFDecode, ExtendedMakeUpRunOf1792OnA2048PixelLine) {
    // 1792 is the lowest of the extended make-up codes, which both colours share. Row 0 uses it
    // for white and row 1, after a white run of 0, for black.
    const BilevelRaster bitmap = DecodeOnlyPage(SffBuilder()
                                                    .Page(2048)
                                                    .Line(EncodeMHRuns(std::vector<int>{1792, 256}))
                                                    .Line(EncodeMHRuns(std::vector<int>{0, 1792, 256}))
                                                    .Build());
    EXPECT_EQ(WhitePixels(bitmap, 0), 1792);
    EXPECT_EQ(WhitePixels(bitmap, 1), 256);
    EXPECT_TRUE(SamePixels(bitmap, RowsOfRuns(2048, {{1792, 256}, {0, 1792, 256}})));
}

TEST(SFFDecode, PageOfLineLength0DecodesToRowsWithoutPixels) {
    const std::vector<std::uint8_t> one_code = EncodeMHRuns(std::vector<int>{5});
    // Vertical code 0 doubles rows, so one coded line and two white lines give 2 * 3 = 6 rows. The
    // code for a run of 5 has no pixel to fill, yet must raise no error.
    const BilevelRaster bitmap = DecodeOnlyPage(SffBuilder().Page(0, 0).Line(one_code).WhiteLines(2).Build());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 6);
    EXPECT_TRUE(bitmap.Data().empty());
}

struct LineErrorCase {
    const char* name;
    int line_length;
    std::vector<std::uint8_t> records;  // page records after a valid first line
    const char* text;
};

class SFFLineErrorTest : public testing::TestWithParam<LineErrorCase> {};

TEST_P(SFFLineErrorTest, MalformedRecordsFailTheDecodeWithTheirText) {
    const LineErrorCase& c = GetParam();
    SffBuilder builder;
    builder.Page(c.line_length).Line(EncodeMHRuns(std::vector<int>{c.line_length}));
    std::vector<std::uint8_t> file = builder.Build();
    // Splice the records in front of the page's closing 254.
    file.insert(file.end() - 2, c.records.begin(), c.records.end());
    MemorySFFFile sff(file);
    sff.List();  // listing never looks inside line data
    ASSERT_EQ(sff.GetPageCount(), 1);
    TSFFGraphic& page = *sff.GetGraphics(0);
    EXPECT_EQ(ESFFText([&] { page.GetBitmap(); }), c.text);
    EXPECT_FALSE(page.HasBitmap());
    EXPECT_EQ(ESFFText([&] { page.GetBitmap(); }), c.text);  // no half-decoded page is kept
}

// Builds a short record by hand: the length byte, then the data, so two bytes of codes follow a 2.
// The data must hold 1 to 216 bytes, because a first byte of 0 announces a long record and larger
// values mean other record kinds.
std::vector<std::uint8_t> LineRecord(const std::vector<std::uint8_t>& mh) {
    std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(mh.size())};
    record.insert(record.end(), mh.begin(), mh.end());
    return record;
}

// The line length is part of each case: at 200 pixels two make-up runs of 64 still fit, and at 20
// a white run of 10 leaves ten pixels with no code.
INSTANTIATE_TEST_SUITE_P(
    Texts, SFFLineErrorTest,
    testing::Values(LineErrorCase{"UserInformationOfLength0", 20, {255, 0}, "illegal line coding"},
                    // White 2 (0111), then black 000100 (run 9) of which only 0001 is in the record.
                    LineErrorCase{"CodeRunsPastItsRecord", 20, LineRecord(BitsLsbFirst("0111 0001")),
                                  "Vorzeitiges BitStreamEnde"},
                    LineErrorCase{"NoCodeMatches", 20, LineRecord(BitsLsbFirst("00000000 10000000")),
                                  "weder MakeUp noch TerminationCode"},
                    // White make-up 64 twice.
                    LineErrorCase{"MakeUpFollowedByMakeUp", 200, LineRecord(BitsLsbFirst("11011 11011")),
                                  "MakeUp ohne TerminationCode"},
                    // A run of 3000 needs two make-up codes, which the reader does not take.
                    LineErrorCase{"RunAbove2623", 3000, LineRecord(EncodeMHRuns(std::vector<int>{3000})),
                                  "MakeUp ohne TerminationCode"},
                    LineErrorCase{
                        "OnlyZeroBits", 20, {2, 0, 0}, "SFF line holds no MH code (only zero bits left)"},
                    // The record ends after a white run of 10; the rest of the line has no code.
                    LineErrorCase{"LineEndsEarly", 20, LineRecord(EncodeMHRuns(std::vector<int>{10})),
                                  "SFF line holds no MH code (only zero bits left)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SFFDecode, PageWithoutBytesOrTooLargeIsRefused) {
    EXPECT_EQ(ESFFText([] { DecompressSFFPage(TSFFImage({}, 3)); }), "Die SFF-Graphic ist leer");
    // A page that was never loaded has no bytes: the header queries throw, while GetBitmap returns
    // an empty raster.
    TSFFGraphic empty;
    EXPECT_EQ(ESFFText([&] { empty.GetLineLength(); }), "Die SFF-Graphic ist leer");
    EXPECT_EQ(ESFFText([&] { empty.GetResolutionVertical(); }), "Die SFF-Graphic ist leer");
    EXPECT_TRUE(empty.GetBitmap().IsEmpty());  // no lines: nothing to decode

    MemorySFFFile sff(SffBuilder().Page(1728).WhiteLines(100).Build());
    sff.List();
    const TSFFImage& image = *sff.GetGraphics(0)->Image();
    // The limit counts raster bytes and is inclusive. 100 lines of 1728 pixels take 216 * 100 =
    // 21600 bytes, so 21599 refuses the page and 21600 lets it decode.
    EXPECT_EQ(ESFFText([&] { DecompressSFFPage(image, 216 * 100 - 1); }), "SFF page is too large to decode");
    EXPECT_EQ(DecompressSFFPage(image, 216 * 100).Height(), 100);
}

TEST(SFFDecode, PagesCannotBeSavedOrResized) {
    TSFFGraphic page;
    std::ostringstream out;
    EXPECT_EQ(ESFFText([&] { page.SaveToStream(out); }),
              "Das Schreiben einer SFF-Graphic wird nicht unterstützt");
    EXPECT_EQ(ESFFText([&] { page.SetWidth(10); }), "Die Größe einer SFF-Graphic kann nicht geändert werden");
    EXPECT_EQ(ESFFText([&] { page.SetHeight(10); }),
              "Die Größe einer SFF-Graphic kann nicht geändert werden");
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
