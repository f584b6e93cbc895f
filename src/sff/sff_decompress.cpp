#include "sff/sff_decompress.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "sff/esff.h"
#include "sff/mh_line_decoder.h"
#include "sff/sff_consts.h"
#include "sff/sff_records.h"

BilevelRaster DecompressSFFPage(const TSFFImage& image, std::size_t max_bytes) {
    if (image.LineCount() == 0) {
        return {};
    }
    if (image.IsEmpty()) {
        throw ESFF(SSFFEmptyImage);
    }
    const int width = image.LineLength();
    const int rows_per_line = image.VerticalResolutionCode() == 0 ? 2 : 1;
    const std::int64_t lines = image.LineCount();
    const std::size_t bytes_per_row = (static_cast<std::size_t>(width) + 7) / 8;
    if (lines < 0 || lines > std::numeric_limits<int>::max() / rows_per_line ||
        (bytes_per_row != 0 && static_cast<std::size_t>(lines) * rows_per_line > max_bytes / bytes_per_row)) {
        throw ESFF(SSFFPageTooLarge);
    }

    BilevelRaster raster(width, static_cast<int>(lines) * rows_per_line);
    raster.SetResolution(image.HorizontalResolution(), image.VerticalResolution());

    const std::vector<std::uint8_t>& bytes = image.Bytes();
    std::size_t at = image.FirstRecordOffset();
    // The bytes were walked once when the page was listed, but an image can also be made by hand:
    // every read is checked against the end and every line against the line count.
    auto require = [&](std::size_t count) {
        if (count > bytes.size() - at) {
            throw ESFF(SSFFInvalidFile);
        }
    };
    // A page of line length 0 has rows of no bytes; fill_n and copy_n, unlike memset, accept them.
    std::int64_t line = 0;
    auto next_row = [&]() {
        if (line == lines) {
            throw ESFF(SSFFInvalidFile);
        }
        return raster.Row(static_cast<int>(line++) * rows_per_line);
    };

    for (;;) {
        require(1);
        const std::uint8_t record = bytes[at++];
        if (record == kPageHeaderId) {
            break;
        }
        if (record == kUserInformation) {
            require(1);
            const std::size_t skip = bytes[at++];
            if (skip == 0) {
                throw ESFF(SSFFIllegalLineCoding);
            }
            require(skip);
            at += skip;
        } else if (record > kLastShortLine && record <= kLastWhiteLines) {
            for (int n = record - kLastShortLine; n > 0; --n) {
                std::uint8_t* row = next_row();
                std::fill_n(row, bytes_per_row * rows_per_line, std::uint8_t{0xFF});
            }
        } else {
            std::size_t length = record;
            if (record == kLongLine) {
                require(2);
                length = bytes[at] | bytes[at + 1] << 8;
                at += 2;
            }
            require(length);
            std::uint8_t* row = next_row();
            DecodeMHLine(bytes.data() + at, length, width, row);
            if (rows_per_line == 2) {
                std::copy_n(row, bytes_per_row, row + bytes_per_row);  // the twin row follows directly
            }
            at += length;
        }
    }
    return raster;
}
