/*
 * Keeps a page as shared, read-only records plus a bitmap decoded on demand. ReadStream replaces
 * the records and drops the bitmap, and GetBitmap rebuilds it from them.
 */
#include "sff/sff_graphic.h"

#include "sff/esff.h"
#include "sff/sff_consts.h"
#include "sff/sff_decompress.h"
#include "sff/sff_page_reader.h"

namespace {

const std::shared_ptr<const TSFFImage>& NoData() {
    // One empty image serves all pages without data, so the accessors can dereference image_
    // without a null check.
    static const std::shared_ptr<const TSFFImage> empty = std::make_shared<const TSFFImage>();
    return empty;
}

}  // namespace

TSFFGraphic::TSFFGraphic() : image_(NoData()) {}

void TSFFGraphic::Assign(const TSFFGraphic& source) {
    if (&source == this) {
        return;
    }
    image_ = source.image_;
    bitmap_ = source.bitmap_;
    decoded_ = source.decoded_;
}

void TSFFGraphic::ReadStream(int buffer_size, std::istream& stream) {
    // Reset before reading, so an exception from the reader cannot leave the old page's records or
    // bitmap in place.
    image_ = NoData();
    bitmap_ = BilevelRaster();
    decoded_ = false;
    if (buffer_size == 0) {
        return;
    }
    SFFPageReader reader(stream,
                         buffer_size < 0 ? kDefaultBufferSize : static_cast<std::size_t>(buffer_size));
    image_ = reader.Read();
}

void TSFFGraphic::SaveToStream(std::ostream&) const {
    throw ESFF(SSFFNoSave);
}

void TSFFGraphic::SetWidth(int) {
    throw ESFF(SSFFChangeSize);
}

void TSFFGraphic::SetHeight(int) {
    throw ESFF(SSFFChangeSize);
}

const BilevelRaster& TSFFGraphic::GetBitmap() {
    if (!decoded_) {
        bitmap_ = DecompressSFFPage(*image_);
        // Set only after decoding returns, so a throw leaves it false.
        decoded_ = true;
    }
    return bitmap_;
}
