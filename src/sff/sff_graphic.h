// One page of a structured fax file: its raw records, shared with every copy of the page, and its
// bitmap, decoded from them on first use and kept.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "sff/bilevel_raster.h"
#include "sff/sff_image.h"

class TSFFGraphic {
  public:
    // Buffer size of LoadFromStream and of ReadStream with a negative size.
    static constexpr int kDefaultBufferSize = 0x8000;

    // A page without data.
    TSFFGraphic();

    TSFFGraphic(const TSFFGraphic&) = delete;
    TSFFGraphic& operator=(const TSFFGraphic&) = delete;

    // Shares the source's raw bytes and copies its bitmap if it has been decoded.
    void Assign(const TSFFGraphic& source);

    // Reads one page at the stream's position (see SFFPageReader::Read), through a buffer of
    // `buffer_size` bytes; a negative size means kDefaultBufferSize and 0 reads nothing. The page
    // starts over with no data and no bitmap even when the read fails.
    void ReadStream(int buffer_size, std::istream& stream);
    void LoadFromStream(std::istream& stream) { ReadStream(-1, stream); }

    // Pages are read-only: these throw ESFF(SSFFNoSave) and ESFF(SSFFChangeSize).
    void SaveToStream(std::ostream& stream) const;
    void SetWidth(int width);
    void SetHeight(int height);

    // The decoded page (see DecompressSFFPage); decodes on the first call. A failed decode leaves
    // no bitmap behind and throws the decoder's ESFF; the next call tries again.
    const BilevelRaster& GetBitmap();
    // Width and height of the decoded bitmap; they decode the page first.
    int GetWidth() { return GetBitmap().Width(); }
    int GetHeight() { return GetBitmap().Height(); }
    bool HasBitmap() const { return decoded_; }

    // From the page header; each throws ESFF(SSFFEmptyImage) on a page without data.
    int GetResolutionVertical() const { return image_->VerticalResolution(); }      // 98, 196 or 0
    int GetResolutionHorizontal() const { return image_->HorizontalResolution(); }  // 203 or 0
    int GetLineLength() const { return image_->LineLength(); }
    // Scan lines described by the records (before the doubling of 98-line pages).
    std::int64_t GetLineCount() const { return image_->LineCount(); }
    bool Empty() const { return image_->IsEmpty(); }

    const std::shared_ptr<const TSFFImage>& Image() const { return image_; }

  private:
    std::shared_ptr<const TSFFImage> image_;
    BilevelRaster bitmap_;
    bool decoded_ = false;
};
