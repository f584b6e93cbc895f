/*
 * Turns a queued file into a QImage for the preview, choosing the decoder by the queue's type word
 * and not by the file's content. TIFF files go through FirstFaxPage, which tries two readers; the
 * other types go straight to their renderer or decoder. Failures leave LoadPreviewImage as
 * exceptions, a null picture included, so a returned image is never null.
 */
#include "ui/preview_image.h"

#include <stdexcept>

#include "engines/image/image_decoder.h"
#include "engines/image/wmf_renderer.h"
#include "engines/tiff/sff_pages.h"
#include "engines/tiff/tiff_pages.h"

namespace {

QImage FirstFaxPage(const std::string& path) {
    std::string tiffProblem;
    try {
        TiffPages pages(path);
        return pages.Load(1).pixels;
    } catch (const std::exception& e) {
        tiffProblem = e.what();
    }
    // A structured fax file is queued as TIFF too.
    try {
        SffPages pages(path);
        if (pages.PageCount() > 0) {
            return pages.Load(1).pixels;
        }
    } catch (...) {
    }
    // Reached when the SFF reader failed too or found no pages; the TIFF reader's message is the
    // one reported, as the file was queued as TIFF.
    throw std::runtime_error(tiffProblem);
}

}  // namespace

bool IsImagePreviewType(const std::string& type) {
    return type == "TIFF" || type == "JPG" || type == "BMP" || type == "PNG" || type == "GIF" ||
           type == "WMF";
}

bool IsTextPreviewType(const std::string& type) {
    return type == "RTF" || type == "TXT";
}

QImage LoadPreviewImage(const std::string& path, const std::string& type) {
    QImage image;
    if (type == "TIFF") {
        image = FirstFaxPage(path);
    } else if (type == "WMF") {
        image = RenderWmfFile(path).pixels;
    } else if (type == "JPG" || type == "BMP" || type == "PNG" || type == "GIF") {
        static const std::pair<const char*, const char*> kFormats[] = {
            {"JPG", "jpeg"}, {"BMP", "bmp"}, {"PNG", "png"}, {"GIF", "gif"}};
        const char* format = "";
        // The branch admits just the four words in the table, so one entry matches: "JPG" gives
        // "jpeg".
        for (const auto& [queued, reader] : kFormats) {
            if (type == queued) {
                format = reader;
            }
        }
        image = DecodeImageFile(path, format).pixels;
    } else {
        throw std::runtime_error("no image preview for " + type + " files");
    }
    if (image.isNull()) {
        throw std::runtime_error("the file holds no picture");
    }
    return image;
}
