#include "engines/job/pdf_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "engines/job/printer_error.h"

int CheckedPdfPages(const std::string& path, PdfCheck check) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw PrinterError(std::string("The PDF file cannot be read: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw PrinterError("The PDF file cannot be read: not a regular file");
    }
    if (info.st_size == 0) {
        ::close(fd);
        throw PrinterError("The PDF file is empty");
    }
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        throw PrinterError(std::string("The PDF file cannot be read: ") + std::strerror(errno));
    }
    size_t pages = 0;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // A file cut off by a full disk still holds its first pages; repairing it would count those and
        // call the print whole.
        pdf.setAttemptRecovery(check == PdfCheck::Dropped);
        FILE* owned = file;
        file = nullptr;  // from here on qpdf owns the file and closes it
        pdf.processFile(path.c_str(), owned, true);
        pages = QPDFPageDocumentHelper(pdf).getAllPages().size();
        if (check == PdfCheck::Drawn && pdf.anyWarnings()) {
            throw PrinterError("The PDF file is damaged");
        }
    } catch (const PrinterError&) {
        throw;
    } catch (const std::exception& e) {
        if (file != nullptr) {
            std::fclose(file);
        }
        throw PrinterError(std::string("The PDF file is damaged or cut off: ") + e.what());
    }
    if (pages == 0) {
        throw PrinterError("The PDF file has no pages");
    }
    return static_cast<int>(pages);
}
