#include "engines/html/served_document.h"

#include <QUrl>

#include "mail/image_request.h"

namespace {

// A page's resources beyond this size are not read: a picture this large is no page's picture.
constexpr size_t kMaxResourceBytes = 64 * 1024 * 1024;

// The answer to a picture request that has no picture: drawn as nothing. It must not be a null image, or
// Qt's image handler loads the name from disk itself, relative to the working folder.
QVariant NoPicture() {
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    return nothing;
}

QVariant Nothing(int type) {
    switch (type) {
        case QTextDocument::ImageResource:
            return NoPicture();
        case QTextDocument::StyleSheetResource:
            return QString("");
        default:
            return QByteArray("");
    }
}

}  // namespace

ServedDocument::ServedDocument(std::string pageFolder, std::string collectionFolder, ErrorReporter& errors)
    : pageFolder_(std::move(pageFolder)), collectionFolder_(std::move(collectionFolder)), errors_(errors) {}

std::vector<ShownPicture> ServedDocument::ShownPictures() const {
    std::vector<ShownPicture> shown;
    for (const Served& file : served_) {
        if (file.isPicture && file.drawn) {
            shown.push_back(file.picture);
        }
    }
    return shown;
}

QVariant ServedDocument::loadResource(int type, const QUrl& name) {
    // The request as the page wrote it: percent escapes stay escaped so that they are decoded exactly once.
    const std::string source = name.toString(QUrl::FullyEncoded).toStdString();
    if (auto refused = refused_.find(source); refused != refused_.end()) {
        return refused->second;
    }
    if (auto known = byRequest_.find(source); known != byRequest_.end()) {
        Served& file = served_[known->second];
        file.drawn = file.drawn || drawing_;
        return file.answer;
    }
    return Answer(type, source);
}

QVariant ServedDocument::Answer(int type, const std::string& source) {
    ImageRequest request = ResolveImageRequest(source, pageFolder_, collectionFolder_);
    switch (request.outcome) {
        case ImageRequest::Outcome::kMissing:
            errors_.WriteErrorLine("File does not exist", request.path.c_str());
            return refused_.emplace(source, Nothing(type)).first->second;
        case ImageRequest::Outcome::kRefused:
            errors_.WriteErrorLine("Request outside the collection folder refused", source.c_str());
            return refused_.emplace(source, Nothing(type)).first->second;
        case ImageRequest::Outcome::kServed:
            break;
    }
    // Two spellings of one file share its answer.
    for (size_t i = 0; i < served_.size(); ++i) {
        if (served_[i].picture.device == request.device && served_[i].picture.inode == request.inode) {
            byRequest_.emplace(source, i);
            served_[i].drawn = served_[i].drawn || drawing_;
            return served_[i].answer;
        }
    }
    std::string bytes;
    if (!ReadRequestedFile(request, bytes, kMaxResourceBytes)) {
        errors_.WriteErrorLine("The file cannot be read", request.path.c_str());
        return refused_.emplace(source, Nothing(type)).first->second;
    }
    Served file;
    file.picture = {request.path, request.name, request.device, request.inode};
    file.drawn = drawing_;
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (type == QTextDocument::ImageResource) {
        const QImage picture = QImage::fromData(data);
        file.isPicture = !picture.isNull();
        if (file.isPicture) {
            file.answer = picture;
        } else {
            errors_.WriteErrorLine("The file is not a picture", request.path.c_str());
            file.answer = NoPicture();
        }
    } else if (type == QTextDocument::StyleSheetResource) {
        file.answer = QString::fromUtf8(data);
    } else {
        file.answer = data;
    }
    served_.push_back(std::move(file));
    byRequest_.emplace(source, served_.size() - 1);
    return served_.back().answer;
}
