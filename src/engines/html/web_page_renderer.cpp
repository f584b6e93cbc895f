#include "engines/html/web_page_renderer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPageLayout>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <string>

#include "engines/html/job_event_loop.h"
#include "engines/html/page_job.h"
#include "engines/html/page_request_handler.h"
#include "engines/html/request_gate.h"
#include "engines/html/web_engine_flags.h"
#include "engines/job/printer_error.h"

namespace {

// A page that goes nowhere but to the address it was given: links, refreshes and forms stay put. The
// engine refuses local files (file:) itself, before any request is made; its console says so, and that
// becomes the job's error line for the address.
class JobPage : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;
    void SetJob(PageJob* job) { job_ = job; }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || (job_ != nullptr && IsPageAddress(*job_, url));
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        static const QString refused = "Not allowed to load local resource: ";
        if (job_ != nullptr && message.startsWith(refused)) {
            ReportOnce(*job_, kRefusedRequest, message.mid(refused.size()).trimmed().toStdString());
        }
    }

  private:
    PageJob* job_ = nullptr;
};

// The scheme is made known to the engine once, before its first object exists.
void RegisterPageScheme() {
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(kPageScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
        ApplyChromiumFlags();
        return true;
    }();
    (void)registered;
}

void LockDown(QWebEngineSettings& settings) {
    using S = QWebEngineSettings;
    for (S::WebAttribute off :
         {S::JavascriptEnabled, S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard,
          S::PluginsEnabled, S::LocalStorageEnabled, S::LocalContentCanAccessRemoteUrls,
          S::LocalContentCanAccessFileUrls, S::HyperlinkAuditingEnabled, S::ErrorPageEnabled, S::WebGLEnabled,
          S::Accelerated2dCanvasEnabled, S::AutoLoadIconsForPage, S::TouchIconsEnabled, S::DnsPrefetchEnabled,
          S::PdfViewerEnabled, S::NavigateOnDropEnabled, S::ScreenCaptureEnabled,
          S::AllowRunningInsecureContent, S::PlaybackRequiresUserGesture}) {
        settings.setAttribute(off, off == S::PlaybackRequiresUserGesture);
    }
    settings.setAttribute(S::AutoLoadImages, true);
    settings.setAttribute(S::PrintElementBackgrounds, true);
    // The faces an unstyled page gets, as the metric-compatible Liberation fonts supply them.
    settings.setFontFamily(S::StandardFont, "Times New Roman");
    settings.setFontFamily(S::SerifFont, "Times New Roman");
    settings.setFontFamily(S::SansSerifFont, "Arial");
    settings.setFontFamily(S::FixedFont, "Courier New");
}

QString TerminationText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
    switch (status) {
        case QWebEnginePage::CrashedTerminationStatus:
            return "crashed";
        case QWebEnginePage::KilledTerminationStatus:
            return "was killed";
        case QWebEnginePage::AbnormalTerminationStatus:
            return QString("ended with exit code %1").arg(exitCode);
        case QWebEnginePage::NormalTerminationStatus:
            break;
    }
    return "ended";
}

// What a job's wait ended with. Shared with the callbacks, which may be called after the wait is over.
struct Wait {
    QEventLoop* loop = nullptr;
    bool loaded = false;  // the page's own load finished; later loads (refused refreshes) do not count
    enum class End { kNone, kPrinted, kLoadFailed, kEngineEnded, kTimeLimit } end = End::kNone;
    QByteArray pdf;
    QString engineEnd;

    void Finish(End how) {
        if (end == End::kNone) {
            end = how;
            if (loop != nullptr) {
                loop->quit();
            }
        }
    }
};

}  // namespace

WebPageRenderer::WebPageRenderer()
    : gate_(std::make_unique<RequestGate>()), handler_(std::make_unique<PageRequestHandler>()) {}

WebPageRenderer::~WebPageRenderer() {
    Stop();
}

WebPageRenderer& WebPageRenderer::Instance() {
    // Never destroyed: the engine's own shutdown at exit takes its objects down.
    static auto* renderer = new WebPageRenderer;
    return *renderer;
}

long long WebPageRenderer::RendererPid() const {
    return page_ ? page_->renderProcessPid() : 0;
}

void WebPageRenderer::Start() {
    RegisterPageScheme();
    profile_ = std::make_unique<QWebEngineProfile>();  // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    profile_->setUrlRequestInterceptor(gate_.get());
    profile_->installUrlSchemeHandler(kPageScheme, handler_.get());
    page_ = std::make_unique<JobPage>(profile_.get());
    LockDown(*page_->settings());
}

void WebPageRenderer::Stop() noexcept {
    gate_->SetJob(nullptr);
    handler_->SetJob(nullptr);
    page_.reset();  // the page before its profile
    profile_.reset();
}

QByteArray WebPageRenderer::Render(PageJob& job, const QPageLayout& layout) {
    if (!page_) {
        Start();
    }
    // A host of this job alone: no answer of another job, and nothing its memory cache kept, reaches it.
    job.pageUrl = QUrl();
    job.pageUrl.setScheme(kPageScheme);
    job.pageUrl.setHost(QString("job%1").arg(++jobs_));
    job.pageUrl.setPath(QFileInfo(QString::fromStdString(job.pagePath)).absoluteFilePath());
    gate_->SetJob(&job);
    handler_->SetJob(&job);

    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [wait] { wait->Finish(Wait::End::kTimeLimit); });
    QPointer<QWebEnginePage> page = page_.get();
    const auto loaded =
        QObject::connect(page_.get(), &QWebEnginePage::loadFinished, [wait, page, layout](bool ok) {
            if (wait->loaded || wait->end != Wait::End::kNone || page.isNull()) {
                return;
            }
            if (!ok) {
                wait->Finish(Wait::End::kLoadFailed);
                return;
            }
            wait->loaded = true;
            page->printToPdf(
                [wait](const QByteArray& pdf) {
                    wait->pdf = pdf;
                    wait->Finish(Wait::End::kPrinted);
                },
                layout);
        });
    const auto ended =
        QObject::connect(page_.get(), &QWebEnginePage::renderProcessTerminated,
                         [wait](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                             wait->engineEnd = TerminationText(status, exitCode);
                             wait->Finish(Wait::End::kEngineEnded);
                         });
    static_cast<JobPage*>(page_.get())->SetJob(&job);
    limit.start(timeLimitMs_);
    page_->load(job.pageUrl);
    RunJobEventLoop(loop);
    wait->loop = nullptr;
    QObject::disconnect(loaded);
    QObject::disconnect(ended);
    static_cast<JobPage*>(page_.get())->SetJob(nullptr);
    gate_->SetJob(nullptr);
    handler_->SetJob(nullptr);
    if (wait->end != Wait::End::kPrinted || wait->pdf.isEmpty()) {
        // Whatever the engine is still doing belongs to this page: the next job gets a fresh engine.
        Stop();
    }

    switch (wait->end) {
        case Wait::End::kPrinted:
            if (wait->pdf.isEmpty()) {
                throw PrinterError("The web engine could not print the page");
            }
            return wait->pdf;
        case Wait::End::kLoadFailed:
            throw PrinterError("The web engine could not load the page");
        case Wait::End::kEngineEnded:
            throw PrinterError("The web engine " + wait->engineEnd.toStdString() +
                               " while printing the page; it is started again for the next page");
        case Wait::End::kTimeLimit:
        case Wait::End::kNone:
            break;
    }
    throw PrinterError("The page was not loaded and printed within " +
                       QString::number(timeLimitMs_ / 1000.0).toStdString() + " seconds");
}
