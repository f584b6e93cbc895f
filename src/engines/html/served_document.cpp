#include "engines/html/served_document.h"

#include <QFile>
#include <QUrl>

#include "mail/image_request.h"

ServedDocument::ServedDocument(std::string collectionFolder, ErrorReporter& errors)
    : collectionFolder_(std::move(collectionFolder)), errors_(errors) {}

QVariant ServedDocument::loadResource(int /*type*/, const QUrl& name) {
    // The request as the page wrote it: percent escapes stay escaped so that they are decoded exactly once.
    const std::string source = name.toString(QUrl::FullyEncoded).toStdString();
    if (auto known = answered_.find(source); known != answered_.end()) {
        return known->second;
    }
    QVariant answer;
    const ImageRequest request = ResolveImageRequest(source, collectionFolder_);
    switch (request.outcome) {
        case ImageRequest::Outcome::kServed: {
            auto file = files_.find(request.path);
            if (file == files_.end()) {
                QFile reader(QString::fromStdString(request.path));
                if (!reader.open(QIODevice::ReadOnly)) {
                    errors_.WriteErrorLine("File does not exist", request.path.c_str());
                    break;
                }
                file = files_.emplace(request.path, reader.readAll()).first;
                served_.push_back(request.path);
            }
            answer = file->second;
            break;
        }
        case ImageRequest::Outcome::kMissing:
            errors_.WriteErrorLine("File does not exist", request.path.c_str());
            break;
        case ImageRequest::Outcome::kRefused:
            errors_.WriteErrorLine("Request outside the collection folder refused", source.c_str());
            break;
    }
    answered_.emplace(source, answer);
    return answer;
}
