// Builds structured fax files in memory for tests and benchmarks: document header, pages with their
// headers and records, and the end marker, with the header offsets filled in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "sff/bilevel_raster.h"

class SffBuilder {
  public:
    // Starts a page. The header's stated length is header_length (16 for a standard header; more adds
    // zero bytes after the fields, less makes a malformed header).
    SffBuilder& Page(int line_length, int vertical_code = 1, int horizontal_code = 0, int header_length = 16);

    // A line record: short (first byte = length) up to 216 bytes, long (0, 16-bit length) above, or
    // long in any case with LongLine.
    SffBuilder& Line(std::span<const std::uint8_t> mh);
    SffBuilder& LongLine(std::span<const std::uint8_t> mh);
    // An MH-coded row of `raster`.
    SffBuilder& Row(const BilevelRaster& raster, int y);
    // Every row of `raster`: blank rows as white-line records when blank_rows_as_records is set,
    // MH-coded like the others otherwise.
    SffBuilder& Rows(const BilevelRaster& raster, bool blank_rows_as_records = true);
    // White-line records (217-253) for `count` lines.
    SffBuilder& WhiteLines(int count);
    SffBuilder& UserInfo(std::span<const std::uint8_t> data);
    // Bytes put into the page's records as they are.
    SffBuilder& Raw(std::initializer_list<std::uint8_t> bytes);

    // The whole file; the end marker (254, 0) follows the last page when end_marker is set.
    std::vector<std::uint8_t> Build(bool end_marker = true) const;

  private:
    struct PageData {
        int line_length;
        int vertical_code;
        int horizontal_code;
        int header_length;
        int lines = 0;
        std::vector<std::uint8_t> records;
    };
    PageData& Current();

    std::vector<PageData> pages_;
};
