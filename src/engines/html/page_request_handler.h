// Serves the current job's page and the files it names, under the page scheme, through ResolveImageRequest
// and nothing else: a file is read only when the resolver answers that it is a regular file inside the
// collection folder. Each file served is noted in the job (pictures apart, for their disposal), and every
// request that is refused or names no file gets its error line once.
#pragma once

#include <QWebEngineUrlSchemeHandler>

struct PageJob;

class PageRequestHandler : public QWebEngineUrlSchemeHandler {
  public:
    // The job being served; nullptr between jobs (every request fails).
    void SetJob(PageJob* job) { job_ = job; }

    void requestStarted(QWebEngineUrlRequestJob* request) override;

  private:
    PageJob* job_ = nullptr;
};

// The content type a page's bytes are served with: text/html, and a charset only where the page declares
// none (UTF-8 when the bytes are valid UTF-8, else windows-1252).
QByteArray PageContentType(const QByteArray& page);
