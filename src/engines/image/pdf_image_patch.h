// Puts image data into a finished PDF that Qt wrote, without rewriting it: an image is replaced by a new
// version of its object, appended as an incremental update (new objects, a cross-reference section for them
// and a trailer that points back to the old one). Used to place a JPEG or PNG file's own data, or a fax
// page's CCITT data, where a placeholder image was drawn, so that the page keeps Qt's geometry and footer.
#pragma once

#include <QSize>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engines/image/pdf_image.h"

// The PDF does not have the form expected of it (exactly one image, a classic trailer).
class PdfPatchError : public std::runtime_error {
  public:
    explicit PdfPatchError(const std::string& message) : std::runtime_error(message) {}
};

// Replaces the only image object of the PDF at `path`. Throws PdfPatchError; the file is only appended to
// once everything has been checked.
void ReplaceOnlyImage(const std::string& path, const PdfImage& image);

// Replaces every image of standIn pixels in the PDF at `path`, in the order they were drawn, by image(0),
// image(1), ...: one call per image, so that only one is held at a time. There must be exactly `count`
// such images. Throws PdfPatchError; the file is only appended to once the stand-ins have been found.
void ReplaceStandIns(const std::string& path, QSize standIn, int count,
                     const std::function<PdfImage(int)>& image);

// Replaces, for each (size, image) of `images`, the image object of that many pixels in the PDF at `path`
// by `image`. A size may be found once or not at all (a stand-in that no page drew); found more than once,
// the stand-ins cannot be told apart and PdfPatchError is thrown before anything is written.
void ReplaceSizedStandIns(const std::string& path, const std::vector<std::pair<QSize, PdfImage>>& images);
