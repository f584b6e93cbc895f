// What one HTML job lets the web engine reach, and what the page used. The request gate and the page's
// scheme handler share it; the renderer makes one per job, so nothing of one page is answered for another.
#pragma once

#include <QString>
#include <QUrl>
#include <set>
#include <string>
#include <vector>

#include "core/error_reporter.h"
#include "engines/html/picture_disposal.h"

struct PageJob {
    // The page's own address: scheme kPageScheme, a host of this job alone, the file's absolute path.
    QUrl pageUrl;
    std::string pagePath;          // the file to print (its locked name)
    std::string pageFolder;        // relative names are looked for here
    std::string collectionFolder;  // nothing outside it is served
    ErrorReporter* errors = nullptr;

    std::set<QUrl> pictureRequests;      // addresses the page asked for as pictures (set by the gate)
    std::vector<ShownPicture> pictures;  // files served for them that decode as pictures, each file once
    std::set<QString> reported;          // requests that already have their error line
};

// True when `url` is the page's own address (letter escapes aside).
inline bool IsPageAddress(const PageJob& job, const QUrl& url) {
    return url.scheme() == job.pageUrl.scheme() && url.host() == job.pageUrl.host() &&
           url.path(QUrl::FullyDecoded) == job.pageUrl.path(QUrl::FullyDecoded);
}

// Writes "message (detail)" to the job's error file, once per detail and job.
inline void ReportOnce(PageJob& job, const char* message, const std::string& detail) {
    if (job.errors != nullptr && job.reported.insert(QString::fromStdString(detail)).second) {
        job.errors->WriteErrorLine(message, detail.c_str());
    }
}

inline constexpr const char* kRefusedRequest = "Request outside the collection folder refused";

// The scheme under which pages and the files they name are served; nothing else is loaded.
inline constexpr const char* kPageScheme = "kelvane-page";
