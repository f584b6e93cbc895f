// Listing files: pages in file order read through the buffer, lazy decoding, the file name rules
// and the errors of malformed or cut-off files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mh_encoder.h"
#include "raster_compare.h"
#include "sff/sff.h"
#include "sff_builder.h"
#include "sff_test_support.h"
#include "support/temp_dir.h"
#include "text_page.h"

namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A line of short runs, so that pages of it hold many bytes per line.
BilevelRaster Busy(int width, int height) {
    BilevelRaster raster(width, height);
    for (int y = 0; y < height; ++y) {
        std::fill_n(raster.Row(y), raster.BytesPerRow(), 0xFF);
        // The step is 1 to 5 pixels and depends on x and y, so the gaps vary and the loop always
        // moves on. In row 0 it goes 1, 3, 4, 2, 1, which puts black pixels at 0, 1, 4, 8, 10 and
        // 11.
        for (int x = 0; x < width; x += 1 + (x * 7 + y * 13) % 5) {
            PaintBlack(raster, y, x, 1);
        }
    }
    return raster;
}

BilevelRaster Doubled(const BilevelRaster& source) {
    BilevelRaster out(source.Width(), source.Height() * 2);
    for (int y = 0; y < out.Height(); ++y) {
        // Output rows 0 and 1 take source row 0, rows 2 and 3 take row 1: what decoding a page of
        // vertical code 0 has to give.
        std::copy_n(source.Row(y / 2), source.BytesPerRow(), out.Row(y));
    }
    return out;
}

class SFFFileTest : public testing::Test {
  protected:
    // Page 0: text at fine resolution. Page 1: standard resolution, long line records. Page 2: more
    // than 32 KiB of records, so listing it crosses buffer refills.
    SFFFileTest() : text_(MakeTextPage(1728, 300, 1)), wide_(Busy(2048, 40)), big_(Busy(1728, 300)) {
        file_ =
            SffBuilder().Page(1728, 1).Rows(text_).Page(2048, 0).Rows(wide_).Page(1728, 1).Rows(big_).Build();
    }

    // Offsets of the page headers in file_, and of the end marker.
    std::vector<std::size_t> PageStarts() const {
        // Follows the chain from the first page header at 20, right after the document header.
        // Each page header holds the offset of the next at byte 14, so three steps give four
        // offsets, the last being the end marker's.
        std::vector<std::size_t> starts = {20};
        for (int page = 0; page < 3; ++page) {
            std::size_t next = 0;
            for (int i = 0; i < 4; ++i) {
                // The offset is stored low byte first: 0x34, 0x12, 0, 0 gives 0x1234. Widening
                // before the shift keeps a high byte from overflowing int.
                next |= std::size_t{file_[starts.back() + 14 + i]} << (8 * i);
            }
            starts.push_back(next);
        }
        return starts;
    }

    BilevelRaster text_;
    BilevelRaster wide_;
    BilevelRaster big_;
    std::vector<std::uint8_t> file_;
    TempDir dir_;
};

TEST_F(SFFFileTest, ListsEveryPageInFileOrderAndDecodesOnFirstUse) {
    const std::vector<std::size_t> starts = PageStarts();
    ASSERT_GT(starts[3] - starts[2], 32768u);
    const std::string path = dir_.File("fax.sff");
    WriteFile(path, file_);

    TSFFFile sff;
    sff.SetFilename(path);
    ASSERT_EQ(sff.GetPageCount(), 3);
    EXPECT_EQ(sff.GetHeader()[0], 'S');
    const BilevelRaster* sources[] = {&text_, &wide_, &big_};
    for (int i = 0; i < 3; ++i) {
        TSFFGraphic& page = *sff.GetGraphics(i);
        EXPECT_FALSE(page.HasBitmap()) << i;
        EXPECT_EQ(page.GetLineLength(), sources[i]->Width()) << i;
        EXPECT_EQ(page.GetLineCount(), sources[i]->Height()) << i;
        // A page's bytes run from its header's 254 to the 254 after its last record.
        const std::vector<std::uint8_t>& bytes = page.Image()->Bytes();
        // The end iterator lies one past the next 254, so that byte belongs to this page's bytes
        // and also starts the next page's. For the last page it is the first byte of the end
        // marker.
        EXPECT_EQ(bytes,
                  std::vector<std::uint8_t>(file_.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                                            file_.begin() + static_cast<std::ptrdiff_t>(starts[i + 1] + 1)));
    }
    EXPECT_TRUE(SamePixels(sff.GetGraphics(0)->GetBitmap(), text_));
    EXPECT_TRUE(SamePixels(sff.GetGraphics(1)->GetBitmap(), Doubled(wide_)));
    EXPECT_TRUE(SamePixels(sff.GetGraphics(2)->GetBitmap(), big_));
    // Comparing addresses shows that the second call returns the kept bitmap and not a new one.
    EXPECT_EQ(&sff.GetGraphics(2)->GetBitmap(), &sff.GetGraphics(2)->GetBitmap());
}

TEST_F(SFFFileTest, AssignSharesTheBytesAndCopiesADecodedBitmap) {
    MemorySFFFile sff(file_);
    sff.List();
    TSFFGraphic& source = *sff.GetGraphics(0);
    TSFFGraphic undecoded;
    undecoded.Assign(source);
    // Compares the pointers, not the contents: both pages must hold the same image.
    EXPECT_EQ(undecoded.Image(), source.Image());
    EXPECT_FALSE(undecoded.HasBitmap());

    source.GetBitmap();
    TSFFGraphic decoded;
    decoded.Assign(source);
    // Asked before GetBitmap is called on the copy, so the bitmap can only have come from Assign.
    EXPECT_TRUE(decoded.HasBitmap());
    EXPECT_TRUE(SamePixels(decoded.GetBitmap(), text_));
}

TEST_F(SFFFileTest, AnyBufferSizeReadsTheSamePagesAndStopsAtTheNextHeader) {
    const std::vector<std::size_t> starts = PageStarts();
    // The first four sizes are smaller than the 18-byte page header, so even the header does not
    // fit the buffer at once; -1 has to give the same pages.
    for (int size : {1, 2, 3, 17, 4096, -1}) {
        std::istringstream in(std::string(file_.begin(), file_.end()));
        in.seekg(20);
        for (int i = 0; i < 3; ++i) {
            TSFFGraphic page;
            page.ReadStream(size, in);
            EXPECT_EQ(page.Image()->Bytes().size(), starts[i + 1] + 1 - starts[i]) << size << " page " << i;
            // The page keeps the closing 254, but the stream has to stand on it again, since the
            // next ReadStream starts with that byte as its header.
            EXPECT_EQ(static_cast<std::size_t>(in.tellg()), starts[i + 1]) << size << " page " << i;
        }
        TSFFGraphic end;
        end.ReadStream(size, in);  // the end marker: a page without data
        EXPECT_TRUE(end.Empty()) << size;
        EXPECT_EQ(end.GetLineCount(), 0) << size;
    }

    std::istringstream in(std::string(file_.begin(), file_.end()));
    in.seekg(20);
    TSFFGraphic nothing;
    // Size 0 reads nothing and leaves the position alone.
    nothing.ReadStream(0, in);
    EXPECT_TRUE(nothing.Empty());
    EXPECT_EQ(in.tellg(), 20);
}

TEST_F(SFFFileTest, LoadFromStreamAtADocumentHeaderReadsTheFirstPage) {
    std::istringstream in(std::string(file_.begin(), file_.end()));
    TSFFGraphic page;
    page.LoadFromStream(in);
    EXPECT_TRUE(SamePixels(page.GetBitmap(), text_));

    struct Damage {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    for (const Damage& d :
         {Damage{"version 2", 4, 2}, Damage{"user information", 6, 1}, Damage{"identifier", 0, 's'}}) {
        std::vector<std::uint8_t> bytes = file_;
        bytes[d.at] = d.value;
        std::istringstream damaged(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(ESFFText([&] { page.LoadFromStream(damaged); }), "SFF-File ist ungültig") << d.name;
        // At the first damaged stream the page still holds the text page, so a failed load must
        // clear what was there before.
        EXPECT_TRUE(page.Empty()) << d.name;
    }
    // 19 bytes are one short of the document header. LoadFromStream reports this as an invalid
    // file, while List lets a std::ios_base::failure through for the same cut.
    std::istringstream short_header(std::string(file_.begin(), file_.begin() + 19));
    EXPECT_EQ(ESFFText([&] { page.LoadFromStream(short_header); }), "SFF-File ist ungültig");
}

TEST_F(SFFFileTest, SetFilenameListsOnlyWhenTheNameChangesAndNamesAFile) {
    const std::string first = dir_.File("first.sff");
    const std::string second = dir_.File("second.sff");
    WriteFile(first, file_);
    WriteFile(second, SffBuilder().Page(1728).WhiteLines(3).Build());

    MemorySFFFile sff;
    sff.SetFilename(first);
    // The same name again must not open the file a second time.
    sff.SetFilename(first);
    EXPECT_EQ(sff.StreamsOpened(), 1);
    EXPECT_EQ(sff.GetPageCount(), 3);

    sff.SetFilename(second);
    EXPECT_EQ(sff.StreamsOpened(), 2);
    // One page, not four: the new listing replaces the old one.
    EXPECT_EQ(sff.GetPageCount(), 1);

    sff.SetFilename(dir_.File("missing.sff"));
    EXPECT_EQ(sff.GetPageCount(), 0);
    sff.SetFilename("");
    EXPECT_EQ(sff.GetPageCount(), 0);
    // Neither the missing file nor the empty name opened a stream, but both left the page list
    // empty.
    EXPECT_EQ(sff.StreamsOpened(), 2);
    EXPECT_EQ(sff.GetFilename(), "");
}

TEST_F(SFFFileTest, GetGraphicsOutsideThePageListGivesNone) {
    MemorySFFFile sff(file_);
    sff.List();
    EXPECT_NE(sff.GetGraphics(2), nullptr);
    EXPECT_EQ(sff.GetGraphics(3), nullptr);
    EXPECT_EQ(sff.GetGraphics(-1), nullptr);
}

TEST(SFFListing, EndMarkerRightAfterTheDocumentHeaderMeansNoPages) {
    TempDir dir;
    const std::string path = dir.File("empty.sff");
    const std::vector<std::uint8_t> bytes = SffBuilder().Build();
    // 20 bytes of document header and the two of the end marker.
    ASSERT_EQ(bytes.size(), 22u);
    WriteFile(path, bytes);
    TSFFFile sff;
    sff.SetFilename(path);
    EXPECT_EQ(sff.GetPageCount(), 0);
    EXPECT_EQ(sff.GetGraphics(0), nullptr);
}

struct ListingErrorCase {
    const char* name;
    std::vector<std::uint8_t> file;
    // Pages that were complete before the error. They stay in the list after List throws.
    int pages_kept;
};

class SFFListingErrorTest : public testing::TestWithParam<ListingErrorCase> {};

TEST_P(SFFListingErrorTest, MalformedFilesAreInvalidAndKeepThePagesReadBefore) {
    const ListingErrorCase& c = GetParam();
    MemorySFFFile sff(c.file);
    EXPECT_EQ(ESFFText([&] { sff.List(); }), "SFF-File ist ungültig");
    EXPECT_EQ(sff.GetPageCount(), c.pages_kept);
}

// The first page is one white line. The second is a black line and 50 white ones, which take at
// least two records, since one covers at most 37.
std::vector<std::uint8_t> TwoPages() {
    return SffBuilder()
        .Page(64)
        .Line(EncodeMHRuns(std::vector<int>{64}))
        .Page(64)
        .Line(EncodeMHRuns(std::vector<int>{0, 64}))
        .WhiteLines(50)
        .Build();
}

std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// Drops from_end bytes from the end of the file. With TwoPages and 3 these are the end marker and
// the last white-line record, so the second page loses its closing 254 and only the first is kept.
std::vector<std::uint8_t> CutBefore(std::vector<std::uint8_t> bytes, std::size_t from_end) {
    bytes.resize(bytes.size() - from_end);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SFFListingErrorTest,
    testing::Values(
        ListingErrorCase{"BadIdentifier", With(TwoPages(), 3, 'F'), 0},
        // The first-page offset points one byte into the page header.
        ListingErrorCase{"PageNotStartingWith254", With(TwoPages(), 10, 21), 0},
        ListingErrorCase{"ShortPageHeader", SffBuilder().Page(64, 1, 0, 15).WhiteLines(2).Build(), 0},
        // Cut inside the second page's white-line records.
        ListingErrorCase{"FileEndsInsideAPage", CutBefore(TwoPages(), 3), 1},
        // No 254 after the last page's records.
        ListingErrorCase{"FileEndsWithoutPageEnd", SffBuilder().Page(64).WhiteLines(2).Build(false), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SFFListing, FileEndingInsideTheDocumentHeaderIsAReadError) {
    std::vector<std::uint8_t> bytes = SffBuilder().Build();
    bytes.resize(19);
    MemorySFFFile sff(bytes);
    EXPECT_THROW(sff.List(), std::ios_base::failure);
    EXPECT_EQ(sff.GetPageCount(), 0);
}

}  // namespace
