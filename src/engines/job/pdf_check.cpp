#include "engines/job/pdf_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "engines/job/printer_error.h"

namespace {

// The pages of `pdf` once loaded; throws when a drawn document needed repairs.
size_t PagesOf(QPDF& pdf, PdfCheck check) {
    const size_t pages = QPDFPageDocumentHelper(pdf).getAllPages().size();
    if (check == PdfCheck::Drawn && pdf.anyWarnings()) {
        throw PrinterError("The PDF file is damaged");
    }
    return pages;
}

// A document this program drew, in a file of its own that nothing else writes, is read through a mapping.
// Through stdio, qpdf's reads cost an lseek and a read for every object and an lseek for every position
// it asks (about 270 system calls for a one-page document).
size_t MappedPages(const std::string& path, int fd, size_t size) {
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        throw PrinterError(std::string("The PDF file cannot be read: ") + std::strerror(errno));
    }
    struct Unmap {
        void* data;
        size_t size;
        ~Unmap() { ::munmap(data, size); }
    } unmapped{data, size};
    Buffer buffer(static_cast<unsigned char*>(data), size);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processInputSource(std::make_shared<BufferInputSource>(path, &buffer));
    return PagesOf(pdf, PdfCheck::Drawn);
}

// A file from outside is read through stdio: another process may still shorten it, which a mapping would
// turn into a crash.
size_t StreamedPages(const std::string& path, int fd, PdfCheck check) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // A file cut off by a full disk still holds its first pages; repairing it would count those and call
    // the print whole.
    pdf.setAttemptRecovery(check == PdfCheck::Dropped);
    FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        throw PrinterError(std::string("The PDF file cannot be read: ") + std::strerror(errno));
    }
    pdf.processFile(path.c_str(), file, true);  // qpdf owns the file from here on and closes it
    return PagesOf(pdf, check);
}

}  // namespace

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
    size_t pages = 0;
    try {
        pages = check == PdfCheck::Drawn ? MappedPages(path, fd, static_cast<size_t>(info.st_size))
                                         : StreamedPages(path, fd, check);
    } catch (const PrinterError&) {
        throw;
    } catch (const std::exception& e) {
        throw PrinterError(std::string("The PDF file is damaged or cut off: ") + e.what());
    }
    if (pages == 0) {
        throw PrinterError("The PDF file has no pages");
    }
    return static_cast<int>(pages);
}
