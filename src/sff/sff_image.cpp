/*
 * Checks the layout of a page's bytes once, on construction, so that the field readers can use
 * fixed offsets without testing the length again. A page without bytes passes that check and is
 * refused by Header() instead, which the field readers go through.
 */
#include "sff/sff_image.h"

#include <utility>

#include "sff/esff.h"
#include "sff/sff_consts.h"
#include "sff/sff_records.h"

TSFFImage::TSFFImage(std::vector<std::uint8_t> bytes, std::int64_t line_count)
    : bytes_(std::move(bytes)), line_count_(line_count) {
    if (!bytes_.empty() && (bytes_.size() < 2 || bytes_[0] != kPageHeaderId ||
                            bytes_[1] < kMinPageHeaderLength || bytes_.size() < 2 + std::size_t{bytes_[1]})) {
        throw ESFF(SSFFInvalidFile);
    }
}

const std::vector<std::uint8_t>& TSFFImage::Header() const {
    if (bytes_.empty()) {
        throw ESFF(SSFFEmptyImage);
    }
    return bytes_;
}

int TSFFImage::VerticalResolutionCode() const {
    return Header()[2];
}

int TSFFImage::HorizontalResolutionCode() const {
    return Header()[3];
}

int TSFFImage::LineLength() const {
    const auto& h = Header();
    // Low byte first: 0xC0 and 0x06 give 192 + 6 * 256 = 1728 pixels.
    return h[6] | h[7] << 8;
}

int TSFFImage::VerticalResolution() const {
    switch (VerticalResolutionCode()) {
        case 0:
            return 98;
        case 1:
            return 196;
        default:
            return 0;
    }
}

int TSFFImage::HorizontalResolution() const {
    return HorizontalResolutionCode() == 0 ? 203 : 0;
}

std::size_t TSFFImage::FirstRecordOffset() const {
    return 2 + std::size_t{Header()[1]};
}
