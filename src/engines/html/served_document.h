// A QTextDocument whose resource requests (images, stylesheets, backgrounds) are answered from the
// collection folder only, through ResolveImageRequest: nothing is read from anywhere else and nothing is
// fetched from the network. Each name is read once and served for every request of it in the document.
#pragma once

#include <QTextDocument>
#include <map>
#include <string>
#include <vector>

#include "core/error_reporter.h"

class ServedDocument : public QTextDocument {
  public:
    ServedDocument(std::string collectionFolder, ErrorReporter& errors);

    // The files that were served, by their real path, in the order of their first request, each once.
    const std::vector<std::string>& ServedFiles() const { return served_; }

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    std::string collectionFolder_;
    ErrorReporter& errors_;
    std::map<std::string, QVariant> answered_;  // by the request as written, also when it had no answer
    std::map<std::string, QByteArray> files_;   // by real path
    std::vector<std::string> served_;
};
