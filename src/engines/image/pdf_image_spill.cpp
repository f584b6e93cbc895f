/*
 * Appends each image's data to one temporary file, opened at the first Add, and keeps the other
 * fields and the start offset in two parallel vectors. At reads the data back by index.
 */
#include "engines/image/pdf_image_spill.h"

#include <stdexcept>

void PdfImageSpill::Add(const PdfImage& image) {
    if (!file_.isOpen() && !file_.open()) {
        throw std::runtime_error("Unable to make a temporary file: " + file_.errorString().toStdString());
    }
    // The seek to the end is needed because At moves the file position.
    const qint64 offset = file_.size();
    if (!file_.seek(offset) || file_.write(image.data) != image.data.size()) {
        throw std::runtime_error("Unable to write a temporary file: " + file_.errorString().toStdString());
    }
    PdfImage kept = image;
    kept.data.clear();
    kept.data.squeeze();
    images_.push_back(kept);
    offsets_.push_back(offset);
}

PdfImage PdfImageSpill::At(int index) {
    PdfImage image = images_.at(static_cast<size_t>(index));
    const qint64 offset = offsets_[static_cast<size_t>(index)];
    // Lengths are not stored: data ends where the next begins, or at the file's end.
    const qint64 end = static_cast<size_t>(index) + 1 < offsets_.size() ? offsets_[index + 1] : file_.size();
    if (!file_.seek(offset)) {
        throw std::runtime_error("Unable to read a temporary file: " + file_.errorString().toStdString());
    }
    image.data = file_.read(end - offset);
    if (image.data.size() != end - offset) {
        throw std::runtime_error("Unable to read a temporary file: " + file_.errorString().toStdString());
    }
    return image;
}
