/*
 * Sorts requests by scheme, host and resource type before PageRequestHandler sees them, and blocks
 * and reports what does not belong to the current job.
 */
#include "engines/html/request_gate.h"

#include "engines/html/page_job.h"

void RequestGate::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (url.scheme() == QLatin1String("data")) {
        return;  // the bytes are in the page itself
    }
    const bool ours =
        job_ != nullptr && url.scheme() == QLatin1String(kPageScheme) && url.host() == job_->pageUrl.host();
    if (ours && info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeFontResource) {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage) {
            // Stored without query and fragment, the form PageRequestHandler looks up; otherwise
            // its picture check would be skipped.
            job_->pictureRequests.insert(url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery));
        }
        return;
    }
    info.block(true);
    if (job_ != nullptr) {
        ReportOnce(*job_, kRefusedRequest, url.toString(QUrl::FullyEncoded).toStdString());
    }
}
