// The server's web engine: one off-the-record Qt WebEngine profile and one page, made at the first HTML
// job and kept for the server's life, that turn a page file into a PDF with the browser's own layout and
// pagination. JavaScript, plugins and web fonts are off, and the engine reaches nothing but what the job
// allows: every request passes the request gate, and files are served only by the page's scheme handler
// through the one resolver (request_gate.h, page_request_handler.h).
//
// Threading: GUI thread only. Render() waits for the engine in a job event loop (job_event_loop.h): timers
// and posted events run, user input and socket notifiers wait until the job is over. A page that has not
// loaded and printed within the time limit, or whose engine process ends, fails its job, and the engine
// is made again at the next job.
#pragma once

#include <QByteArray>
#include <memory>

class PageRequestHandler;
class QPageLayout;
class RequestGate;
class QWebEngineProfile;
class QWebEnginePage;
struct PageJob;

class WebPageRenderer {
  public:
    WebPageRenderer();
    ~WebPageRenderer();
    WebPageRenderer(const WebPageRenderer&) = delete;
    WebPageRenderer& operator=(const WebPageRenderer&) = delete;

    // The process-wide renderer; its engine starts at the first Render().
    static WebPageRenderer& Instance();

    // Loads the page of `job` (its pagePath, collectionFolder and errors set; pageUrl is made here) and
    // prints it with `layout` (paper, orientation, margins). Answers the PDF's bytes; `job` then holds what
    // the page used. Throws PrinterError when the page cannot be loaded, the engine ends or cannot start,
    // or the time limit passes first.
    QByteArray Render(PageJob& job, const QPageLayout& layout);

    // Milliseconds a page may take from the start of loading to the end of printing (60 s unless set).
    void SetTimeLimit(int milliseconds) { timeLimitMs_ = milliseconds; }
    int TimeLimit() const { return timeLimitMs_; }

    // The process id of the page's renderer; 0 when no engine is running.
    long long RendererPid() const;

    // Ends the engine (a later Render() starts it again). Called before the application object goes.
    void Shutdown() noexcept { Stop(); }

  private:
    void Start();
    void Stop() noexcept;

    std::unique_ptr<RequestGate> gate_;
    std::unique_ptr<PageRequestHandler> handler_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
    int timeLimitMs_ = 60000;
    unsigned long long jobs_ = 0;
};
