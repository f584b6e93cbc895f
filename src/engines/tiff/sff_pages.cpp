#include "engines/tiff/sff_pages.h"

#include <cstring>
#include <stdexcept>

#include "sff/sff_graphic.h"

SffPages::SffPages(const std::string& path) {
    file_.SetFilename(path);
}

WorkingPage SffPages::Load(int pageNumber) {
    const TSFFGraphic* listed = file_.GetGraphics(pageNumber - 1);
    if (listed == nullptr) {
        throw std::runtime_error("SFF page " + std::to_string(pageNumber) + " does not exist");
    }
    // A copy shares the page's raw records; its bitmap goes with it, so pages already printed do not stay
    // decoded in the file's page list.
    TSFFGraphic copy;
    copy.Assign(*listed);
    const BilevelRaster& raster = copy.GetBitmap();

    WorkingPage page;
    page.xDpi = copy.GetResolutionHorizontal();
    page.yDpi = copy.GetResolutionVertical();
    page.bitsPerPixel = 1;
    page.pixels = QImage(raster.Width(), raster.Height(), QImage::Format_Mono);
    if (page.pixels.isNull() && !raster.IsEmpty()) {
        throw std::runtime_error("Out of memory for SFF page " + std::to_string(pageNumber));
    }
    // The raster's 1 is white, as colour 1 of the bilevel table.
    page.pixels.setColorTable(kBilevelColours);
    for (int y = 0; y < raster.Height(); ++y) {
        std::memcpy(page.pixels.scanLine(y), raster.Row(y), static_cast<size_t>(raster.BytesPerRow()));
    }
    return page;
}

WorkingPage SffColourCopy(WorkingPage page, int displayDpiX, int displayDpiY) {
    page.xDpi = displayDpiX;
    page.yDpi = displayDpiY;
    page.bitsPerPixel = 24;
    return page;
}
