// Image data waiting for a document to be finished: the compressed pages of a long document go into a
// temporary file as they are drawn and come back one at a time when the finished PDF gets them, so that a
// thousand pages hold no more memory than one.
#pragma once

#include <QTemporaryFile>
#include <vector>

#include "engines/image/pdf_image.h"

class PdfImageSpill {
  public:
    PdfImageSpill() = default;
    PdfImageSpill(const PdfImageSpill&) = delete;
    PdfImageSpill& operator=(const PdfImageSpill&) = delete;

    // Keeps `image` (its data goes to the temporary file). Throws std::runtime_error when it cannot be
    // written.
    void Add(const PdfImage& image);
    int Count() const { return static_cast<int>(images_.size()); }
    // The image added `index`-th (from 0), with its data. Throws std::runtime_error.
    PdfImage At(int index);

  private:
    QTemporaryFile file_;
    std::vector<PdfImage> images_;  // without their data
    std::vector<qint64> offsets_;
};
