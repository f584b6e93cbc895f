/*
 * Turns a document title into a file name and moves a finished PDF under it. The base name comes
 * first, without suffix; the move then adds ".pdf" and relies on PlaceFile to find a free name.
 */
#include "engines/job/pdf_file_name.h"

#include <sys/stat.h>

#include <QString>
#include <cerrno>
#include <cstring>

#include "engines/job/printer_error.h"
#include "platform/file_placement.h"

namespace {

constexpr int kMaxBaseBytes = 200;

}  // namespace

std::string PdfBaseName(const std::string& title) {
    const QString text = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    std::string base;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Characters outside the 16-bit range take two QChars, joined here so that the letter test
        // sees the whole character.
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        const bool surrogatePair = c > 0xFFFF;
        std::string piece = "_";
        if (QChar::isLetterOrNumber(c) || c == '-' || c == '_' || c == '.') {
            piece = QString::fromUcs4(&c, 1).toStdString();
        }
        // Checked before a whole piece is added, so a UTF-8 character is never split: at 199 bytes
        // a two-byte letter ends the name.
        if (static_cast<int>(base.size() + piece.size()) > kMaxBaseBytes) {
            break;
        }
        base += piece;
        if (surrogatePair) {
            // Steps over the second half of the pair, which would otherwise add a stray "_".
            ++i;
        }
    }
    return base.empty() ? std::string("_") : base;
}

std::string MoveToFreePdfName(const std::string& from, const std::string& folder, const std::string& base) {
    std::string directory = folder;
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    // The document was made as a private temporary file; in printed/ it is an ordinary file of the user's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(from.c_str(), 0666 & ~mask);
    std::string placed = PlaceFile(from, directory, base + ".pdf", PlaceMode::Move, kFromOne);
    // An empty path means the move failed; errno must still be PlaceFile's when the message is
    // built.
    if (placed.empty()) {
        throw PrinterError(std::string("Unable to write the PDF file: ") + std::strerror(errno));
    }
    return placed;
}
