// Fuzzes whole structured fax files: lists the pages and decodes every one, then loads the first page
// on its own as a page stream starting with a document header. Only the reader's own failures are
// expected; anything else escaping, or a bitmap of the wrong size, is a finding.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "sff/sff.h"

namespace {

// Decoding allocates the whole page up front; a few hostile white-line records ask for a lot. Keep
// each run cheap: larger pages go through the size check only.
constexpr std::size_t kMaxRasterBytes = std::size_t{4} << 20;

class BytesFile : public TSFFFile {
  public:
    BytesFile(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}
    void List() { ScanPages(); }

  protected:
    std::unique_ptr<std::istream> CreateStream() const override {
        return std::make_unique<std::istringstream>(bytes_);
    }

  private:
    std::string bytes_;
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Decode(TSFFGraphic& page) {
    try {
        const TSFFImage& image = *page.Image();
        const BilevelRaster raster = DecompressSFFPage(image, kMaxRasterBytes);
        if (raster.IsEmpty()) {
            return;
        }
        const int rows_per_line = image.VerticalResolutionCode() == 0 ? 2 : 1;
        Check(raster.Width() == image.LineLength());
        Check(raster.Height() == image.LineCount() * rows_per_line);
        Check(raster.Data().size() == static_cast<std::size_t>(raster.BytesPerRow()) * raster.Height());
        // The cached path must agree with the direct one.
        Check(page.GetBitmap().Data() == raster.Data());
        Check(page.HasBitmap());
    } catch (const ESFF&) {
        Check(!page.HasBitmap());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BytesFile file(data, size);
    try {
        file.List();
    } catch (const ESFF&) {
    } catch (const std::ios_base::failure&) {
    }
    for (int i = 0; i < file.GetPageCount(); ++i) {
        Decode(*file.GetGraphics(i));
    }

    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    TSFFGraphic page;
    try {
        page.ReadStream(static_cast<int>(size % 64) + 1, stream);  // small buffers: many refills
    } catch (const ESFF&) {
        return 0;
    }
    Decode(page);
    return 0;
}
