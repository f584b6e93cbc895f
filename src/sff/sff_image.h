// The raw bytes of one SFF page, from its page header's 254 up to and including the 254 that follows
// the page's last record, with the number of scan lines those records describe. Immutable once
// made, so copies of a page share one instance through std::shared_ptr.
#pragma once

#include <cstdint>
#include <vector>

class TSFFImage {
  public:
    // A page without data: no bytes and no lines.
    TSFFImage() = default;
    // `bytes` must be empty or start with a complete page header (254, its length of at least 16,
    // then the fields); anything else throws ESFF(SSFFInvalidFile).
    TSFFImage(std::vector<std::uint8_t> bytes, std::int64_t line_count);

    TSFFImage(const TSFFImage&) = delete;
    TSFFImage& operator=(const TSFFImage&) = delete;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::int64_t LineCount() const { return line_count_; }
    bool IsEmpty() const { return bytes_.empty(); }

    // Page header fields. Each throws ESFF(SSFFEmptyImage) on a page without bytes.
    int VerticalResolutionCode() const;    // 0 = 98 lines per inch, 1 = 196
    int HorizontalResolutionCode() const;  // 0 = 203 dots per inch
    int LineLength() const;                // pixels per scan line
    // The codes as dots per inch: 98 or 196 lines, 203 dots; 0 for a code without meaning.
    int VerticalResolution() const;
    int HorizontalResolution() const;
    // Offset of the first record, just past the page header.
    std::size_t FirstRecordOffset() const;

  private:
    const std::vector<std::uint8_t>& Header() const;

    std::vector<std::uint8_t> bytes_;
    std::int64_t line_count_ = 0;
};
