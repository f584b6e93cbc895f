// The first check of every request the web engine makes: only addresses of the current job's page scheme
// and host pass, everything else (http:, https:, ftp:, file:, ws:, other jobs' pages) is blocked before it
// leaves the engine, with one error line per address. Web fonts are blocked whatever their address. It
// also notes which addresses the page asks for as pictures.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

struct PageJob;

class RequestGate : public QWebEngineUrlRequestInterceptor {
  public:
    // The job whose requests pass; nullptr between jobs (everything is blocked).
    void SetJob(PageJob* job) { job_ = job; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

  private:
    PageJob* job_ = nullptr;
};
