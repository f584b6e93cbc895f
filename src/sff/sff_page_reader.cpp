/*
 * Walks one page record by record through a buffer of fixed size and collects its bytes on the
 * way. Next and Skip move pos_ and call Refill when the buffer is used up; Refill first saves the
 * walked part of the page to page_, then loads the next block. The stream has then been read
 * beyond the page, so Read puts it back at the end, using base_ + pos_ as the true position of the
 * next byte.
 */
#include "sff/sff_page_reader.h"

#include <utility>

#include "sff/esff.h"
#include "sff/sff_consts.h"
#include "sff/sff_records.h"

namespace {

std::uint32_t Le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
std::uint32_t Le32(const std::uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

}  // namespace

SFFPageReader::SFFPageReader(std::istream& in, std::size_t buffer_size) : in_(in), buffer_(buffer_size) {}

std::shared_ptr<const TSFFImage> SFFPageReader::Read() {
    base_ = in_.tellg();
    if (base_ < 0) {
        throw ESFF(SSFFInvalidFile);
    }
    length_ = Fill();
    pos_ = 0;
    if (length_ == 0) {
        throw ESFF(SSFFInvalidFile);
    }
    if (buffer_[0] != kPageHeaderId) {
        // A single page loaded from the start of a document: only the first page is read.
        const std::uint8_t* h = buffer_.data();
        // The length is tested first, so the fields are read only when all 20 header bytes are in
        // the buffer.
        if (length_ < kDocumentHeaderSize || Le32(h) != 0x66666653 || h[4] != 1 || Le16(h + 6) != 0) {
            throw ESFF(SSFFInvalidFile);
        }
        // This comes before capturing starts, so the document header does not end up in the page's
        // bytes.
        SeekTo(base_ + static_cast<std::streamoff>(Le16(h + 10)));
    }

    capturing_ = true;
    capture_from_ = pos_;
    page_.clear();

    const std::uint8_t id = Next();
    const std::uint8_t header_length = Next();
    if (id == kPageHeaderId && header_length == 0) {
        // Reading up to the end of the stream leaves its fail flag set, and seekg would do nothing
        // until that is cleared.
        in_.clear();
        in_.seekg(base_ + static_cast<std::streamoff>(pos_));
        return std::make_shared<const TSFFImage>();
    }
    if (id != kPageHeaderId || header_length < kMinPageHeaderLength) {
        throw ESFF(SSFFInvalidFile);
    }
    Skip(header_length);

    std::int64_t lines = 0;
    for (;;) {
        const std::uint8_t record = Next();
        if (record == kPageHeaderId) {
            break;
        }
        // Tested before the short lines, because 0 is also <= 216. Lengths are low byte first:
        // 0x2C, 0x01 skips 300 bytes.
        if (record == kLongLine) {
            const std::uint8_t low = Next();
            const std::uint8_t high = Next();
            Skip(low | high << 8);
            ++lines;
        } else if (record <= kLastShortLine) {
            Skip(record);
            ++lines;
        } else if (record <= kLastWhiteLines) {
            // No data follows such a record: 220 stands for 220 - 216 = 4 white lines.
            lines += record - kLastShortLine;
        } else {
            Skip(Next());  // user information; a length of 0 is only an error once decoded
        }
    }

    // pos_ is just past the 254 that ends the page; it belongs to the page's bytes, and the next read
    // starts on it.
    page_.insert(page_.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(capture_from_),
                 buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
    page_.shrink_to_fit();
    capturing_ = false;
    in_.clear();
    in_.seekg(base_ + static_cast<std::streamoff>(pos_ - 1));
    return std::make_shared<const TSFFImage>(std::exchange(page_, {}), lines);
}

std::uint8_t SFFPageReader::Next() {
    if (pos_ == length_) {
        Refill();
    }
    return buffer_[pos_++];
}

void SFFPageReader::Skip(std::size_t count) {
    // With 100 bytes left, a count of 250 uses those up and goes on with 150 in the next block. A
    // count that ends exactly at the buffer's end does not refill; the following Next does.
    while (count > length_ - pos_) {
        count -= length_ - pos_;
        pos_ = length_;
        Refill();
    }
    pos_ += count;
}

void SFFPageReader::Refill() {
    if (capturing_) {
        page_.insert(page_.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(capture_from_),
                     buffer_.begin() + static_cast<std::ptrdiff_t>(length_));
        capture_from_ = 0;
    }
    // Must run before Fill replaces length_, since the new block starts where the old one ended.
    base_ += static_cast<std::streamoff>(length_);
    length_ = Fill();
    pos_ = 0;
    if (length_ == 0) {
        throw ESFF(SSFFInvalidFile);
    }
}

void SFFPageReader::SeekTo(std::streamoff position) {
    if (position >= base_ && position < base_ + static_cast<std::streamoff>(length_)) {
        pos_ = static_cast<std::size_t>(position - base_);
        return;
    }
    in_.clear();
    in_.seekg(position);
    base_ = position;
    length_ = Fill();
    pos_ = 0;
    if (length_ == 0) {
        throw ESFF(SSFFInvalidFile);
    }
}

std::size_t SFFPageReader::Fill() {
    in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size()));
    return static_cast<std::size_t>(in_.gcount());
}
