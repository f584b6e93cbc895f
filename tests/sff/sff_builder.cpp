/*
 * Assembles SFF documents in memory, well-formed or deliberately odd, for tests of the reader.
 * Page opens a page, and the other calls append records to the newest one and keep its line count;
 * they return the builder so that calls can be chained. Row and Rows encode raster lines through
 * EncodeMHRow first. Build then lays out the document header, page headers and records, and fills
 * in the offsets that are known only at the end. It changes nothing in the builder, so it can be
 * called again with another end_marker.
 */
#include "sff_builder.h"

#include <algorithm>
#include <stdexcept>

#include "mh_encoder.h"

namespace {

// Low byte first, as SFF stores its numbers: 0x1234 becomes 34 12. Bits above the lower 16 are
// dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Overwrites four bytes that must already exist; Build reserves them with Put32(out, 0).
void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Looks at pixels up to the width, so padding bits at the end of the row cannot make a white row
// count as black.
bool IsBlank(const BilevelRaster& raster, int y) {
    const std::uint8_t* row = raster.Row(y);
    for (int x = 0; x < raster.Width(); ++x) {
        if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The reference points into pages_ and must not be kept across a call to Page, which may move the
// elements.
SffBuilder::PageData& SffBuilder::Current() {
    if (pages_.empty()) {
        throw std::logic_error("SffBuilder: records before the first page");
    }
    return pages_.back();
}

SffBuilder& SffBuilder::Page(int line_length, int vertical_code, int horizontal_code, int header_length) {
    pages_.push_back(PageData{line_length, vertical_code, horizontal_code, header_length, 0, {}});
    return *this;
}

SffBuilder& SffBuilder::Line(std::span<const std::uint8_t> mh) {
    // A record byte from 1 to 216 is itself the data length. 0 introduces the long form, so empty
    // data has to go that way as well.
    if (mh.size() > 216 || mh.empty()) {
        return LongLine(mh);
    }
    PageData& page = Current();
    page.records.push_back(static_cast<std::uint8_t>(mh.size()));
    page.records.insert(page.records.end(), mh.begin(), mh.end());
    ++page.lines;
    return *this;
}

// Writes a 0, a 16-bit length and then the data. Called directly, it also gives a short line the
// long form.
SffBuilder& SffBuilder::LongLine(std::span<const std::uint8_t> mh) {
    PageData& page = Current();
    page.records.push_back(0);
    Put16(page.records, static_cast<std::uint32_t>(mh.size()));
    page.records.insert(page.records.end(), mh.begin(), mh.end());
    ++page.lines;
    return *this;
}

SffBuilder& SffBuilder::Row(const BilevelRaster& raster, int y) {
    return Line(EncodeMHRow(raster.Row(y), raster.Width()));
}

SffBuilder& SffBuilder::Rows(const BilevelRaster& raster, bool blank_rows_as_records) {
    for (int y = 0; y < raster.Height();) {
        int blank = 0;
        // Measures the stretch of white rows starting at y. With blank_rows_as_records false it
        // stays 0, and white rows are encoded like the others.
        while (blank_rows_as_records && y + blank < raster.Height() && IsBlank(raster, y + blank)) {
            ++blank;
        }
        if (blank > 0) {
            WhiteLines(blank);
            y += blank;
        } else {
            Row(raster, y++);
        }
    }
    return *this;
}

SffBuilder& SffBuilder::WhiteLines(int count) {
    PageData& page = Current();
    while (count > 0) {
        // One record byte covers at most 37 rows, because 216 + 37 = 253 and 254 begins a page
        // header. 80 rows become 253, 253 and 222, that is 37 + 37 + 6.
        const int n = std::min(count, 37);
        page.records.push_back(static_cast<std::uint8_t>(216 + n));
        page.lines += n;
        count -= n;
    }
    return *this;
}

// Adds no line, so the page's line count stays as it was. The length is a single byte, so data may
// hold at most 255 bytes.
SffBuilder& SffBuilder::UserInfo(std::span<const std::uint8_t> data) {
    PageData& page = Current();
    page.records.push_back(255);
    page.records.push_back(static_cast<std::uint8_t>(data.size()));
    page.records.insert(page.records.end(), data.begin(), data.end());
    return *this;
}

// Copies the bytes as they are and leaves the line count alone, which lets a test place records
// that do not match the page header.
SffBuilder& SffBuilder::Raw(std::initializer_list<std::uint8_t> bytes) {
    PageData& page = Current();
    page.records.insert(page.records.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<std::uint8_t> SffBuilder::Build(bool end_marker) const {
    std::vector<std::uint8_t> out = {'S', 'f', 'f', 'f', 1, 0};
    Put16(out, 0);                                          // user information
    Put16(out, static_cast<std::uint32_t>(pages_.size()));  // page count
    // The fields up to the document end take 4 + 2 + 2 + 2 + 2 + 4 + 4 = 20 bytes, so the first
    // page header starts at 20.
    Put16(out, 20);                                         // first page header
    Put32(out, 0);                                          // last page header, set below
    Put32(out, 0);                                          // document end, set below

    std::size_t previous = 0;
    std::size_t last = 20;
    for (const PageData& page : pages_) {
        const std::size_t at = out.size();
        last = at;
        out.push_back(254);
        out.push_back(static_cast<std::uint8_t>(page.header_length));
        std::vector<std::uint8_t> fields = {static_cast<std::uint8_t>(page.vertical_code),
                                            static_cast<std::uint8_t>(page.horizontal_code), 0, 0};
        Put16(fields, static_cast<std::uint32_t>(page.line_length));
        Put16(fields, static_cast<std::uint32_t>(page.lines));
        // Offset of the page before this one; 0 marks the first page.
        Put32(fields, static_cast<std::uint32_t>(previous));
        // The 2 stands for the marker 254 and the length byte. A page at 20 with a 16-byte header
        // and 100 bytes of records puts the next one at 138.
        const std::size_t next = at + 2 + static_cast<std::size_t>(page.header_length) + page.records.size();
        Put32(fields, static_cast<std::uint32_t>(next));
        // The fields above fill 16 bytes. A longer header_length pads with zeros and a shorter one
        // cuts fields off, so the bytes written match the length used for next.
        fields.resize(static_cast<std::size_t>(page.header_length), 0);
        out.insert(out.end(), fields.begin(), fields.end());
        out.insert(out.end(), page.records.begin(), page.records.end());
        previous = at;
    }
    Set32(out, 12, static_cast<std::uint32_t>(last));
    // The end marker is a page header of length 0, placed where the last page's next offset
    // points.
    if (end_marker) {
        out.push_back(254);
        out.push_back(0);
    }
    // Comes after the marker so that the document end includes its two bytes.
    Set32(out, 16, static_cast<std::uint32_t>(out.size()));
    return out;
}
