// A QTextDocument whose resource requests (images, stylesheets, backgrounds) are answered from the
// collection folder only, through ResolveImageRequest: nothing is read from anywhere else and nothing is
// fetched from the network. Every request gets an answer, also a refused one (an empty picture), because
// Qt's image handler opens the name itself when a document gives no picture. Each name is read once and
// served for every request of it; the pictures that decoded and were drawn are the page's shown pictures.
#pragma once

#include <QImage>
#include <QTextDocument>
#include <map>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "engines/html/picture_disposal.h"

class ServedDocument : public QTextDocument {
  public:
    // `pageFolder` is the folder of the page (relative names are looked for there), `collectionFolder`
    // the folder no request may leave.
    ServedDocument(std::string pageFolder, std::string collectionFolder, ErrorReporter& errors);

    // From now on, a picture asked for is one the page draws (the layout asks while it measures too).
    void BeginDrawing() { drawing_ = true; }
    // The pictures that decoded and were drawn, in the order of their first request, each file once.
    std::vector<ShownPicture> ShownPictures() const;

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    struct Served {
        ShownPicture picture;
        QVariant answer;
        bool isPicture = false;
        bool drawn = false;
    };
    QVariant Answer(int type, const std::string& source);

    std::string pageFolder_;
    std::string collectionFolder_;
    ErrorReporter& errors_;
    bool drawing_ = false;
    std::map<std::string, QVariant> refused_;  // by the request as written: no file, or not to be served
    std::map<std::string, size_t> byRequest_;  // by the request as written: index into served_
    std::vector<Served> served_;               // one per file (by device and inode)
};
