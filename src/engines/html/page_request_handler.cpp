/*
 * Answers the engine's requests for one job, using the PageJob set by SetJob. A request passes the
 * host check, then the page check, then ResolveImageRequest, and ends in a reply or a fail. The
 * job is shared with RequestGate: an address the gate put into pictureRequests must read as a
 * picture here, and its file then goes into job.pictures, the list of what the page showed.
 */
#include "engines/html/page_request_handler.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QWebEngineUrlRequestJob>

#include "engines/html/page_job.h"
#include "mail/image_request.h"

namespace {

// The buffer is a child of the request because the engine reads it after this function has
// returned; it is freed together with the request.
void Reply(QWebEngineUrlRequestJob* request, const QByteArray& contentType, const QByteArray& bytes) {
    auto* body = new QBuffer(request);
    // Filled before it is opened: QBuffer ignores setData while it is open.
    body->setData(bytes);
    body->open(QIODevice::ReadOnly);
    request->reply(contentType, body);
}

// A page's files beyond this size are not read: a picture this large is no page's picture.
constexpr size_t kMaxResourceBytes = 64 * 1024 * 1024;

// Device and inode identify the file, so two spellings of one path, or two hard links, give one
// entry; the first path and name stay.
void NoteOnce(std::vector<ShownPicture>& pictures, const ImageRequest& request) {
    for (const ShownPicture& known : pictures) {
        if (known.device == request.device && known.inode == request.inode) {
            return;
        }
    }
    pictures.push_back({request.path, request.name, request.device, request.inode});
}

// Looks at the format and the dimensions without decoding the pixels. A format whose reader gives
// no size does not count as a picture.
bool ReadsAsPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}

}  // namespace

QByteArray PageContentType(const QByteArray& page) {
    // A declared charset (meta tag or byte order mark) is the page's own business.
    const QByteArray head = page.left(4096).toLower();
    // The word counts wherever it stands in the first 4096 bytes, even in plain text. The type
    // then goes out without a charset, which leaves the choice to the engine.
    if (head.contains("charset") || page.startsWith("\xEF\xBB\xBF") || page.startsWith("\xFF\xFE") ||
        page.startsWith("\xFE\xFF")) {
        return "text/html";
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(page);
    return utf8.hasError() ? "text/html;charset=windows-1252" : "text/html;charset=utf-8";
}

void PageRequestHandler::requestStarted(QWebEngineUrlRequestJob* request) {
    // RequestGate stores picture addresses in this same form, so "a.gif?v=2#x" is looked up below
    // as "a.gif".
    const QUrl url = request->requestUrl().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (job_ == nullptr || url.host() != job_->pageUrl.host()) {
        request->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    PageJob& job = *job_;
    if (IsPageAddress(job, url)) {
        QFile page(QString::fromStdString(job.pagePath));
        if (!page.open(QIODevice::ReadOnly)) {
            // No error line is written here: the failed load makes WebPageRenderer::Render throw.
            request->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QByteArray bytes = page.readAll();
        Reply(request, PageContentType(bytes), bytes);
        return;
    }
    // The path as the engine resolved it against the page's address, percent escapes still in place, so
    // that the resolver decodes them exactly once.
    const std::string source = url.path(QUrl::FullyEncoded).toStdString();
    const ImageRequest resolved = ResolveImageRequest(source, job.pageFolder, job.collectionFolder);
    switch (resolved.outcome) {
        case ImageRequest::Outcome::kServed: {
            std::string read;
            if (!ReadRequestedFile(resolved, read, kMaxResourceBytes)) {
                ReportOnce(job, "The file cannot be read", resolved.path);
                request->fail(QWebEngineUrlRequestJob::RequestDenied);
                return;
            }
            const QByteArray bytes(read.data(), static_cast<qsizetype>(read.size()));
            // Only addresses asked for as pictures are tested and noted; a stylesheet is served
            // without either, and so is not disposed of with the pictures.
            if (job.pictureRequests.count(url) != 0) {
                if (!ReadsAsPicture(bytes)) {
                    ReportOnce(job, "The file is not a picture", resolved.path);
                    request->fail(QWebEngineUrlRequestJob::RequestDenied);
                    return;
                }
                NoteOnce(job.pictures, resolved);
            }
            // The name helps where the bytes alone say little: a stylesheet is just text until its
            // ".css" is seen.
            const QMimeType type =
                QMimeDatabase().mimeTypeForFileNameAndData(QString::fromStdString(resolved.path), bytes);
            Reply(request, type.name().toLatin1(), bytes);
            return;
        }
        case ImageRequest::Outcome::kMissing:
            ReportOnce(job, "File does not exist", resolved.path);
            request->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        case ImageRequest::Outcome::kRefused:
            // Reports the address as requested, whereas the missing and unreadable cases report
            // the resolved path.
            ReportOnce(job, kRefusedRequest, source);
            request->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
    }
}
