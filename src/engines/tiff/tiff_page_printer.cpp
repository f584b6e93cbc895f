#include "engines/tiff/tiff_page_printer.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "engines/image/image_geometry.h"
#include "engines/image/pdf_image_spill.h"
#include "engines/job/display_resolution.h"
#include "engines/job/printer.h"
#include "engines/tiff/ccitt_image.h"
#include "engines/tiff/deskew.h"

namespace {

constexpr int kFaxFineLines = 196;

void Show(EngineContext& context, const char* text) {
    if (context.showStatus) {
        context.showStatus(text);
    }
}

// Qt's PDF output keeps a one-bit image at one bit only with black as colour 0 and white as colour 1; with
// any other table it writes the page as a colour JPEG many times the size.
QImage AsBlackOnWhiteMono(const QImage& pixels) {
    if (pixels.depth() != 1 ||
        (pixels.format() == QImage::Format_Mono && pixels.colorTable() == kBilevelColours)) {
        return pixels;
    }
    return pixels.convertToFormat(QImage::Format_Mono, kBilevelColours, Qt::ThresholdDither);
}

}  // namespace

void PrintTiffPage(EngineContext& context, WorkingPage page, const TiffPageOptions& options,
                   const std::function<void()>& beginPage, PdfImageSpill* spill) {
    if (page.pixels.isNull() && page.stored.IsEmpty()) {
        throw std::runtime_error("The page holds no pixels");
    }
    Printer& printer = PrinterOf(context);
    QPrinter& device = printer.Device();
    const DeviceMetrics metrics{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
    const int printableWidthInches = metrics.horzRes / std::max(metrics.logPixelsX, 1);
    const int printableHeightInches = metrics.vertRes / std::max(metrics.logPixelsY, 1);
    int geometry = options.scaleToPage ? kFullPage : kOriginalSize;

    // The page's size as it is printed, in pixels at its own resolution. A page that comes as its stored
    // data is not decoded for doubled rows or fax scaling: both only stretch it, which the page's
    // transformation does when the stored data is drawn into `shown`. Its pixels, when a later step needs
    // them, are decoded and stretched the same way (`Materialise`), exactly as they were before.
    QSize shown(page.Width(), page.Height());
    bool rowsDoubled = false;
    std::optional<PixelSize> resampledTo;
    const bool deferStretch = page.pixels.isNull() && !page.stored.IsEmpty() && spill != nullptr;
    const auto materialise = [&] {
        if (page.pixels.isNull()) {
            page.pixels = page.decode();
            if (rowsDoubled) {
                page.pixels = DoubleRows(page.pixels);
            }
            if (resampledTo) {
                page.pixels = Resample(page.pixels, *resampledTo);
            }
        }
    };
    // Pixels changed by a treatment cannot keep the page's stored data; the pixels are decoded for it.
    bool changed = false;
    const auto change = [&] {
        materialise();
        changed = true;
    };
    // A standard-resolution fax has half the lines of a fine one; the recorded resolution stays, so the page
    // prints twice as tall at original size.
    if (options.fixFaxY && page.yDpi < kFaxFineLines) {
        if (deferStretch) {
            rowsDoubled = true;
            shown.setHeight(shown.height() * 2);
        } else {
            change();
            page.pixels = DoubleRows(page.pixels);
            shown = page.pixels.size();
        }
    }
    if (options.scaleToFax) {
        if (const auto size = FaxScaledSize(shown.width(), shown.height(), page.xDpi, page.yDpi,
                                            options.absoluteWidth, options.faxXDpi, options.faxYDpi)) {
            if (deferStretch) {
                resampledTo = size;
                shown = QSize(size->width, size->height);
            } else {
                change();
                page.pixels = Resample(page.pixels, *size);
                shown = page.pixels.size();
            }
        }
    }
    if (options.cropLeft != 0 || options.cropTop != 0 || options.cropRight != 0 || options.cropBottom != 0) {
        const QRect kept =
            CropRectangle(options.cropMode, options.cropLeft, options.cropTop, options.cropRight,
                          options.cropBottom, shown.width(), shown.height());
        if (kept != QRect(QPoint(0, 0), shown)) {
            change();
            page.pixels = page.pixels.copy(kept);
            shown = page.pixels.size();
        }
    }
    if (options.noScaleUp) {
        page.xDpi = page.xDpi == 0 ? DisplayDpiX() : page.xDpi;
        page.yDpi = page.yDpi == 0 ? DisplayDpiY() : page.yDpi;
        if (FitsWithoutScaling(shown.width(), shown.height(), page.xDpi, page.yDpi, printableWidthInches,
                               printableHeightInches)) {
            geometry = kOriginalSize;
        }
    }
    if (page.bitsPerPixel == 1 && options.maxDeskewAngle != 0) {
        Show(context, "Checking skew angle..");
        materialise();
        const double angle = EstimateSkewAngle(AsBlackOnWhiteMono(page.pixels), options.maxDeskewAngle);
        if (angle != 0) {
            Show(context, "Deskewing..");
            change();
            page.pixels = RotateBilevel(page.pixels, angle);
            shown = page.pixels.size();
        }
    }

    Show(context, "Printing page..");
    const ImageMetrics image = WithDisplayResolution({shown.width(), shown.height(), page.xDpi, page.yDpi},
                                                     DisplayDpiX(), DisplayDpiY());
    const PixelSize rect = ImageRectSize(metrics, image, geometry, 0, 0);
    // A one-bit page goes into the PDF as CCITT data: its own when the pixels are as stored, else encoded
    // as Group 4, here, before the sheet is started.
    PdfImage fax;
    QImage pixels;
    if (spill != nullptr && !changed && !page.stored.IsEmpty()) {
        // Pixels decoded for the skew estimate have been through the decoder's own checks already.
        if (page.verify && page.pixels.isNull()) {
            page.verify();
        }
        fax = std::move(page.stored);
    } else {
        materialise();
        pixels = AsBlackOnWhiteMono(page.pixels);
        if (spill != nullptr && pixels.format() == QImage::Format_Mono) {
            fax = EncodeGroup4(pixels);
        } else if (spill != nullptr && pixels.size() == kFaxStandIn) {
            // Told apart from the stand-ins by its size: the same pixels at twice the size look the same.
            pixels = pixels.scaled(pixels.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
    }
    beginPage();
    QPainter& canvas = printer.Canvas();
    canvas.setClipRect(QRect(0, 0, metrics.horzRes, metrics.vertRes));
    const QRect target(0, 0, rect.width, rect.height);
    if (!fax.IsEmpty()) {
        // A stand-in gets Qt's placement; the CCITT data replaces it in the finished document.
        QImage standIn(kFaxStandIn, QImage::Format_Mono);
        standIn.setColorTable(kBilevelColours);
        standIn.fill(1);
        canvas.drawImage(target, standIn);
        spill->Add(fax);
        return;
    }
    // Grey and colour pages stay exact in the PDF unless the file itself held them as JPEG.
    canvas.setRenderHint(QPainter::LosslessImageRendering, page.lossless);
    canvas.drawImage(target, pixels);
}
