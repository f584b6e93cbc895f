/*
 * Prints one image as one page. Each entry point hands RunEngine() a lambda that reads the file
 * and passes the result to PrintImage(), which works out the sizes, opens the document, draws and
 * closes it. BMP, GIF and WMF files go there directly as pixels. JPEG and PNG files go through
 * PrintOwnDataOrPixels(), which first tries the file's own data and prints a second time from
 * decoded pixels if that data cannot be put into the finished PDF.
 */
#include "engines/image/image_engine.h"

#include <QPainter>
#include <QPrinter>
#include <functional>
#include <stdexcept>

#include "engines/image/image_decoder.h"
#include "engines/image/image_geometry.h"
#include "engines/image/pdf_image_patch.h"
#include "engines/job/display_resolution.h"
#include "engines/job/engine_frame.h"
#include "engines/job/page_footer.h"
#include "engines/job/printer.h"

namespace {

// Qt keeps a one-bit image at one bit in the PDF only when black is colour 0; turn a white-on-0 table round.
QImage WithBlackAsColourZero(const QImage& image) {
    // Only an exact white-then-black table is turned round; any other image is returned as it is.
    if (image.depth() != 1 || image.colorCount() != 2 || image.color(0) != qRgb(255, 255, 255) ||
        image.color(1) != qRgb(0, 0, 0)) {
        return image;
    }
    // Inverting the bits and swapping the table cancel out: a white pixel goes from index 0 to
    // index 1, and entry 1 is now white. Doing only one of the two would print a negative.
    QImage flipped = image.convertToFormat(QImage::Format_Mono);
    flipped.invertPixels();
    flipped.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return flipped;
}

// A JPEG or PNG: the file's own data goes into the document unless the pixels must change (mode 6) or be
// turned grey. `read(decode, grey)` reads the file.
void PrintOwnDataOrPixels(EngineContext& context, const std::string& displayPath, int printMode,
                          int imageWidth, int imageHeight,
                          const std::function<SourceImage(bool, bool)>& read) {
    const bool grey = PrinterOf(context).Device().colorMode() == QPrinter::GrayScale;
    // Mode 6 resamples pixels, and PrintImage() refuses embedded data in that mode.
    const bool decode = printMode == kScaleByPercent;
    try {
        PrintImage(context, read(decode, grey), displayPath, printMode, imageWidth, imageHeight);
    } catch (const PdfPatchError&) {
        // That document was thrown away before it reached the printer; print the decoded pixels instead.
        PrintImage(context, read(true, grey), displayPath, printMode, imageWidth, imageHeight);
    }
}

}  // namespace

void PrintImage(EngineContext& context, SourceImage image, const std::string& displayPath, int printMode,
                int imageWidth, int imageHeight) {
    Printer& printer = PrinterOf(context);
    const std::string title = kTitlePrefix + displayPath;
    context.FooterText = displayPath;

    // The original-size calculation divides by the resolution, so a 0 must be replaced before
    // ImageRectSize() is called.
    ImageMetrics metrics = WithDisplayResolution(image.metrics, DisplayDpiX(), DisplayDpiY());
    if (printMode == kScaleByPercent) {
        if (image.Embedded()) {
            throw std::logic_error("Embedded image data cannot be resampled");
        }
        const PixelSize size = ScaledByPercent(metrics.width, metrics.height, imageWidth, imageHeight);
        if (size.width != metrics.width || size.height != metrics.height) {
            // A plain stretch with no filter, like a device-context stretch.
            image.pixels =
                image.pixels.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // The resolution stays as it was, so the new pixel count changes the printed size. At
            // 50 % an image 1000 pixels wide at 300 dpi becomes 500 pixels, which is 1000 device
            // pixels at 600 dpi instead of 2000.
            metrics.width = size.width;
            metrics.height = size.height;
        }
    }

    QPrinter& device = printer.Device();
    const DeviceMetrics page{device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()};
    // Worked out before the document starts, so that a size error leaves nothing to abort.
    const PixelSize rect = ImageRectSize(page, metrics, printMode, imageWidth, imageHeight);

    printer.BeginDoc(title, context.programFolder);
    try {
        QPainter& canvas = printer.Canvas();
        // Modes 2-4 do not limit the rectangle to the page; what goes beyond the printable area is
        // cut off here.
        canvas.setClipRect(QRect(0, 0, page.horzRes, page.vertRes));
        const QRect target(0, 0, rect.width, rect.height);
        if (image.Embedded()) {
            // A tiny stand-in gets Qt's placement; the file's data replaces it in the finished document.
            QImage standIn(2, 2, QImage::Format_RGB32);
            standIn.fill(Qt::white);
            canvas.setRenderHint(QPainter::LosslessImageRendering, true);
            canvas.drawImage(target, standIn);
        } else {
            // For a JPEG source the flag is false, which lets Qt compress the pixels with loss;
            // for the others it asks for lossless storage.
            canvas.setRenderHint(QPainter::LosslessImageRendering, image.lossless);
            canvas.drawImage(target, WithBlackAsColourZero(image.pixels));
        }
        // Drawn after the image, so the footer stays on top where the two overlap.
        if (context.FilenameFooterOn) {
            DrawFilenameFooter(canvas, device, context.FooterText, page.vertRes);
        }
    } catch (...) {
        // An exception between BeginDoc() and EndDoc() must drop the open document before it goes
        // on to the caller, which may start another one on the same printer.
        printer.Abort();
        throw;
    }
    if (!image.Embedded()) {
        printer.EndDoc();
        return;
    }
    printer.EndDoc([&image](const std::string& pdf) { ReplaceOnlyImage(pdf, image.embedded); });
}

JobResult PrintBMP(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight) {
    return RunEngine(context, path, [&] {
        // The file is decoded while the arguments are evaluated, so an unreadable file throws
        // before any document is started.
        PrintImage(context, DecodeImageFile(path, "bmp"), displayPath, printMode, imageWidth, imageHeight);
        return JobResult::Printed();
    });
}

JobResult PrintJPG(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight) {
    return RunEngine(context, path, [&] {
        // The lambda may be called twice, and each call reads the file anew from `path`;
        // `displayPath` is only for the title and footer.
        PrintOwnDataOrPixels(context, displayPath, printMode, imageWidth, imageHeight,
                             [&](bool decode, bool grey) { return ReadJpegFile(path, decode, grey); });
        return JobResult::Printed();
    });
}

JobResult PrintPNG(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight) {
    return RunEngine(context, path, [&] {
        PrintOwnDataOrPixels(context, displayPath, printMode, imageWidth, imageHeight,
                             [&](bool decode, bool grey) { return ReadPngFile(path, decode, grey); });
        return JobResult::Printed();
    });
}

JobResult PrintGIF(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight) {
    return RunEngine(context, path, [&] {
        PrintImage(context, DecodeImageFile(path, "gif"), displayPath, printMode, imageWidth, imageHeight);
        return JobResult::Printed();
    });
}

JobResult PrintWMF(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int printMode, int imageWidth, int imageHeight) {
    return RunEngine(context, path, [&] {
        // The metafile is already pixels when it gets here, so mode 6 resamples that rendering and
        // does not draw the metafile again at another size.
        PrintImage(context, RenderWmfFile(path), displayPath, printMode, imageWidth, imageHeight);
        return JobResult::Printed();
    });
}
