// Puts image data into a finished PDF that Qt wrote, without rewriting it: the document's one image is
// replaced by a new version of its object, appended as an incremental update (a new object, a cross-reference
// section for it and a trailer that points back to the old one). Used to place a JPEG or PNG file's own data
// where a placeholder image was drawn, so that the page keeps Qt's geometry and footer.
#pragma once

#include <stdexcept>
#include <string>

#include "engines/pdf_image.h"

// The PDF does not have the form expected of it (exactly one image, a classic trailer).
class PdfPatchError : public std::runtime_error {
  public:
    explicit PdfPatchError(const std::string& message) : std::runtime_error(message) {}
};

// Replaces the only image object of the PDF at `path`. Throws PdfPatchError; the file is only appended to
// once everything has been checked.
void ReplaceOnlyImage(const std::string& path, const PdfImage& image);
