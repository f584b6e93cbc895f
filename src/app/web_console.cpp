/*
 * Serves the server's state as HTML pages and JSON, and takes the few actions that change it.
 * handleRequest copies each Qt request into a WebRequest, Respond picks Get or Post by method, and
 * the WebResponse that comes back is sent with a common set of headers. Get reads from status_ and
 * controller_, while Post hands its actions to control_. Post demands the token for each action:
 * API calls carry it in a header, page forms in a field, and the forms must also come from the
 * console's own pages. Signing in stores the token in a cookie, which Get reads for the pages it
 * builds.
 */
#include "app/web_console.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>

#include "app/metrics.h"
#include "app/status_json.h"
#include "app/web_pages.h"
#include "app/web_token.h"
#include "queue/controller.h"

namespace {

// Both the rows on a history page and the API's default limit.
constexpr int kHistoryPageSize = 50;
constexpr int kErrorsPageSize = 100;
// Post sets this cookie and SignedIn looks for it, so a new name signs every browser out.
constexpr const char* kCookie = "kelvane-token";

// No script, no frame, no asset from elsewhere; forms post only back here.
constexpr const char* kPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; frame-ancestors 'none'; "
    "base-uri 'none'";

WebResponse Json(const QJsonObject& object, int status = 200) {
    return {status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact) + "\n", {}};
}

WebResponse JsonError(int status, const QString& error) {
    return Json({{"ok", false}, {"error", error}}, status);
}

WebResponse Text(int status, const QByteArray& text) {
    return {status, "text/plain; charset=utf-8", text, {}};
}

WebResponse Html(int status, const QString& title, const QString& text) {
    return {status, "text/html; charset=utf-8", MessagePage(title, text), {}};
}

// Status 303 makes the browser fetch the location with GET, so reloading the page it lands on does
// not send the form again.
WebResponse SeeOther(const QString& location) {
    return {303,
            "text/plain; charset=utf-8",
            "See " + location.toUtf8() + "\n",
            {{"Location", location.toUtf8()}}};
}

WebResponse NotAllowed(const char* allow) {
    WebResponse response = Text(405, "Method not allowed\n");
    response.headers.push_back({"Allow", allow});
    return response;
}

// The lookup expects a lower-case name, because handleRequest stores the names that way. A header
// that was not sent gives an empty value, which callers treat as absent.
QByteArray Header(const WebRequest& request, const char* name) {
    auto found = request.headers.find(name);
    return found == request.headers.end() ? QByteArray() : found->second;
}

// A form body (application/x-www-form-urlencoded).
QUrlQuery Form(const QByteArray& body) {
    QByteArray plus = body;
    // A form writes a blank as a plus sign, which QUrlQuery leaves alone. Replacing it before the
    // percent-decoding in FormValue keeps real plus signs: "a+b%2Bc" becomes "a b+c".
    plus.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plus));
}

QString FormValue(const QUrlQuery& form, const char* key) {
    return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// The history's filter from since=, setting= and outcome=; false with `error` set for a bad value.
bool Filter(const QUrlQuery& query, HistoryFilter& filter, QString& error) {
    filter.setting = query.queryItemValue("setting", QUrl::FullyDecoded).toStdString();
    filter.outcome = query.queryItemValue("outcome", QUrl::FullyDecoded).toStdString();
    QString since = query.queryItemValue("since", QUrl::FullyDecoded);
    // The span or date is resolved against the current time here, so the same "7d" selects a later
    // start on each request.
    if (!since.isEmpty() &&
        !ParseSince(since.toStdString(), QDateTime::currentMSecsSinceEpoch(), filter.since)) {
        error = "since: expected a date (2026-12-01), a date and time or a span (7d, 12h), not " + since;
        return false;
    }
    return true;
}

long long Number(const QUrlQuery& query, const char* key, long long fallback, long long lowest,
                 long long highest) {
    bool ok = false;
    long long value = query.queryItemValue(QLatin1String(key)).toLongLong(&ok);
    // A missing or unreadable number gives the fallback, but one out of range is moved to the
    // nearest bound: for the history API, limit=abc gives 50 and limit=5000 gives 1000.
    return ok ? std::clamp(value, lowest, highest) : fallback;
}

// Empty parts are dropped, so "/history/12/" gives the same two parts as "/history/12".
QStringList Split(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

WebConsole::WebConsole(Controller& controller, ServerStatus& status, std::string token, QObject* parent)
    : QAbstractHttpServer(parent),
      controller_(controller),
      status_(status),
      control_(controller),
      token_(std::move(token)) {}

bool WebConsole::Listen(const std::string& addresses, quint16 port, std::string& problem) {
    // Addresses may be separated by commas, blanks or both. Only literal IP addresses pass the
    // check below; host names are not resolved.
    const QStringList names =
        QString::fromStdString(addresses).split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        problem = "no address to listen on";
        return false;
    }
    for (const QString& name : names) {
        QHostAddress address;
        if (!address.setAddress(name)) {
            problem = name.toStdString() + " is not an IP address";
            return false;
        }
        // The first address may have had its port chosen by the system; the others take the same one.
        const QList<quint16> ports = serverPorts();
        // With port 0 the system might give the first address 40123; serverPorts() then reports it
        // and the second address is bound to 40123 as well.
        const quint16 chosen = ports.isEmpty() ? port : ports.front();
        // listen returns the port it bound, so 0 means that it failed.
        if (listen(address, chosen) == 0) {
            problem = "cannot listen on " + name.toStdString() + " port " + std::to_string(chosen);
            return false;
        }
    }
    return true;
}

// Respond works on plain structs and never sees the socket, so the routing does not depend on Qt's
// request and responder objects. Returning true tells Qt that the request has been dealt with.
bool WebConsole::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    WebRequest web;
    static const std::map<QHttpServerRequest::Method, QByteArray> kMethods{
        {QHttpServerRequest::Method::Get, "GET"},       {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Head, "HEAD"},     {QHttpServerRequest::Method::Put, "PUT"},
        {QHttpServerRequest::Method::Delete, "DELETE"}, {QHttpServerRequest::Method::Options, "OPTIONS"},
        {QHttpServerRequest::Method::Patch, "PATCH"},
    };
    auto method = kMethods.find(request.method());
    // A method not in the table becomes "OTHER", which Respond answers with 405.
    web.method = method == kMethods.end() ? QByteArray("OTHER") : method->second;
    web.path = request.url().path();
    web.query = request.query();
    for (const auto& [name, value] : request.headers()) {
        // If a header name occurs more than once, the last value replaces the earlier ones.
        web.headers[name.toLower()] = value;
    }
    web.body = request.body();
    WebResponse answer = Respond(web);
    QHttpServerResponse response(answer.contentType, answer.body,
                                 static_cast<QHttpServerResponse::StatusCode>(answer.status));
    response.addHeader("Content-Security-Policy", kPolicy);
    response.addHeader("X-Content-Type-Options", "nosniff");
    response.addHeader("X-Frame-Options", "DENY");
    // The browser still sends a Referer to this console, which SameOrigin needs when a request has
    // no Origin, but none to other sites.
    response.addHeader("Referrer-Policy", "same-origin");
    // The pages show live state and may be built with the token, so the browser is told not to
    // keep copies.
    response.addHeader("Cache-Control", "no-store");
    // Headers that belong to one answer, such as Location, Set-Cookie or Allow.
    for (auto& [name, value] : answer.headers) {
        response.addHeader(name, value);
    }
    response.write(makeResponder(request, socket));
    return true;
}

void WebConsole::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponse response("text/plain", "Not found\n", QHttpServerResponse::StatusCode::NotFound);
    response.write(makeResponder(request, socket));
}

WebResponse WebConsole::Respond(const WebRequest& request) {
    if (request.method == "GET" || request.method == "HEAD") {
        return Get(request);
    }
    if (request.method == "POST") {
        return Post(request);
    }
    return NotAllowed("GET, HEAD, POST");
}

// Returns the token itself rather than a flag, since Get passes it on in the PageContext; an empty
// string means not signed in.
QString WebConsole::SignedIn(const WebRequest& request) const {
    for (const QByteArray& part : Header(request, "cookie").split(';')) {
        QByteArray pair = part.trimmed();
        if (pair.startsWith(QByteArray(kCookie) + "=")) {
            QByteArray value = pair.mid(static_cast<int>(qstrlen(kCookie)) + 1);
            // A wrong value does not end the search, so an outdated cookie of the same name cannot
            // hide a good one later in the header.
            if (SameToken(value.toStdString(), token_)) {
                return QString::fromUtf8(value);
            }
        }
    }
    return {};
}

// A form that comes from a page of this console: its Origin (else its Referer) names the host the request
// was sent to. A page elsewhere cannot make a browser post here in the signed-in user's name.
bool WebConsole::SameOrigin(const WebRequest& request) const {
    const QByteArray host = Header(request, "host");
    if (host.isEmpty()) {
        return false;
    }
    const QByteArray self = "http://" + host;
    const QByteArray origin = Header(request, "origin");
    if (!origin.isEmpty()) {
        // When there is an Origin it decides alone, and the Referer is not consulted. An Origin of
        // "null" is therefore refused.
        return origin == self;
    }
    const QByteArray referer = Header(request, "referer");
    return referer == self || referer.startsWith(self + "/");
}

WebResponse WebConsole::Get(const WebRequest& request) {
    const QString& path = request.path;
    const QStringList parts = Split(path);
    // Read once for the pages that take a context; reading needs no token, so an empty one does
    // not stop any path below.
    PageContext context{SignedIn(request)};
    if (path == QLatin1String("/")) {
        return {200,
                "text/html; charset=utf-8",
                OverviewPage(status_.Status(), LastErrorLines(controller_.Errors().Path(), 5), context),
                {}};
    }
    if (path == QLatin1String("/queue")) {
        return {200, "text/html; charset=utf-8", QueuePage(status_.Queue(), context), {}};
    }
    if (path == QLatin1String("/history")) {
        return HistoryHtml(request);
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("history")) {
        bool number = false;
        // Text that is not a number is looked up as 0, so the flag has to be tested as well as the
        // result.
        std::optional<JobRecord> job = controller_.History().Get(parts[1].toLongLong(&number));
        if (!number || !job) {
            return Html(404, "No such job", "The history has no job " + parts[1] + ".");
        }
        return {200, "text/html; charset=utf-8", JobPage(HistoryJson(*job)), {}};
    }
    if (path == QLatin1String("/errors")) {
        const long long page = Number(request.query, "page", 1, 1, 1000000);
        // LastErrorLines reads only the end of the file, so paging reaches back no further than
        // that, whatever the page number.
        return {200,
                "text/html; charset=utf-8",
                ErrorsPage(LastErrorLines(controller_.Errors().Path(), 100000), page, kErrorsPageSize),
                {}};
    }
    if (path == QLatin1String("/console.css")) {
        // The style sheet comes from the program's Qt resources. It has its own path because the
        // policy allows styles from this server but not inline ones.
        QFile css(":/kelvane/web/console.css");
        css.open(QIODevice::ReadOnly);
        return {200, "text/css; charset=utf-8", css.readAll(), {}};
    }
    if (path == QLatin1String("/api/status")) {
        QJsonObject status = status_.Status();
        status.insert("ok", true);
        return Json(status);
    }
    if (path == QLatin1String("/api/queue")) {
        return Json({{"ok", true}, {"rows", status_.Queue()}});
    }
    if (path == QLatin1String("/api/history")) {
        return HistoryApi(request);
    }
    if (parts.size() == 3 && parts[0] == QLatin1String("api") && parts[1] == QLatin1String("history")) {
        bool number = false;
        std::optional<JobRecord> job = controller_.History().Get(parts[2].toLongLong(&number));
        if (!number || !job) {
            return JsonError(404, "no job with id " + parts[2]);
        }
        return Json({{"ok", true}, {"job", HistoryJson(*job)}});
    }
    if (path == QLatin1String("/api/errors")) {
        QJsonArray lines;
        for (const std::string& line :
             LastErrorLines(controller_.Errors().Path(),
                            static_cast<int>(Number(request.query, "limit", 100, 1, 100000)))) {
            lines.append(QString::fromStdString(line));
        }
        return Json(
            {{"ok", true}, {"file", QString::fromStdString(controller_.Errors().Path())}, {"lines", lines}});
    }
    if (path == QLatin1String("/healthz")) {
        return Health();
    }
    if (path == QLatin1String("/metrics")) {
        // The content type is that of the Prometheus text format.
        return {
            200, "text/plain; version=0.0.4; charset=utf-8", MetricsText(controller_, status_.Queue()), {}};
    }
    // The action paths take POST only.
    if (path == QLatin1String("/api/collecting") || path == QLatin1String("/api/printing") ||
        path == QLatin1String("/signin") || path == QLatin1String("/collecting") ||
        path == QLatin1String("/printing") ||
        (parts.size() >= 3 && (parts[0] == QLatin1String("queue") || parts[1] == QLatin1String("queue")))) {
        return NotAllowed("POST");
    }
    return Html(404, "Not found", "There is no page " + path + " here.");
}

WebResponse WebConsole::HistoryApi(const WebRequest& request) {
    HistoryFilter filter;
    QString error;
    if (!Filter(request.query, filter, error)) {
        return JsonError(400, error);
    }
    const long long offset = Number(request.query, "offset", 0, 0, 1LL << 40);
    const int limit = static_cast<int>(Number(request.query, "limit", kHistoryPageSize, 1, 1000));
    QJsonArray jobs;
    for (const JobRecord& job : controller_.History().Find(filter, offset, limit)) {
        jobs.append(HistoryJson(job));
    }
    // The total counts all matches of the filter, not just the jobs in this answer, so a caller
    // can tell when to stop raising the offset.
    return Json(
        {{"ok", true}, {"total", controller_.History().Count(filter)}, {"offset", offset}, {"jobs", jobs}});
}

WebResponse WebConsole::HistoryHtml(const WebRequest& request) {
    HistoryFilter filter;
    QString error;
    if (!Filter(request.query, filter, error)) {
        return Html(400, "History", error);
    }
    HistoryPageQuery query;
    query.setting = QString::fromStdString(filter.setting);
    query.outcome = QString::fromStdString(filter.outcome);
    // Keeps the text as it was typed: the filter holds only the resolved milliseconds, from which
    // "7d" could not be shown again.
    query.since = request.query.queryItemValue("since", QUrl::FullyDecoded);
    // The upper bound also keeps the offset below within 64 bits: 2^30 pages of 50 rows is about
    // 5.4e10.
    query.page = Number(request.query, "page", 1, 1, 1LL << 30);
    QJsonArray jobs;
    for (const JobRecord& job :
         controller_.History().Find(filter, (query.page - 1) * kHistoryPageSize, kHistoryPageSize)) {
        jobs.append(HistoryJson(job));
    }
    QJsonObject history{{"total", controller_.History().Count(filter)}, {"jobs", jobs}};
    return {200,
            "text/html; charset=utf-8",
            HistoryPage(history, status_.SettingNames(), query, kHistoryPageSize),
            {}};
}

// Answers 200 only when all three checks pass, and otherwise 503 with the first reason found. The
// job loop is looked at before the folders, so a stuck loop is what gets reported when both are in
// trouble.
WebResponse WebConsole::Health() {
    const long long now = QDateTime::currentMSecsSinceEpoch();
    const long long tick = controller_.LastTickAt();
    const long long pass = controller_.PassStartedAt();
    // A tick of 0 means the loop has not turned yet, which counts as stuck and is worded "ever"
    // instead of a number of seconds.
    if (tick == 0 || now - tick > kStuckMs) {
        return Text(503,
                    "stuck: the job loop has not turned for " +
                        (tick == 0 ? QByteArray("ever") : QByteArray::number((now - tick) / 1000) + " s") +
                        "\n");
    }
    // A start of 0 stands for no pass in progress. Dividing by 1000 drops the rest, so 125999 ms
    // is reported as 125 s.
    if (pass != 0 && now - pass > kStuckMs) {
        return Text(
            503, "stuck: a processing pass has run for " + QByteArray::number((now - pass) / 1000) + " s\n");
    }
    if (!status_.AnyFolderUsable()) {
        return Text(503, "no collection folder is usable\n");
    }
    return Text(200, "ok\n");
}

// Works in three steps: recognise the action, check the token, then act. API and form paths share
// the first step, since a leading "api" is cut off: "/api/printing" and "/printing" both give the
// action "printing". An unknown path is answered with 404 before any token is looked at.
WebResponse WebConsole::Post(const WebRequest& request) {
    const QStringList parts = Split(request.path);
    const bool api = !parts.isEmpty() && parts[0] == QLatin1String("api");
    const QStringList action = api ? parts.mid(1) : parts;
    const bool queueAction = action.size() == 3 && action[0] == QLatin1String("queue");
    const bool switchAction = action.size() == 1 && (action[0] == QLatin1String("collecting") ||
                                                     action[0] == QLatin1String("printing"));
    // Signing in exists only for the pages, because an API caller sends the token with each
    // action.
    const bool signIn = !api && action.size() == 1 && action[0] == QLatin1String("signin");
    if (!queueAction && !switchAction && !signIn) {
        return api ? JsonError(404, "no action " + request.path)
                   : Html(404, "Not found", "No action " + request.path + ".");
    }

    if (api) {
        // The cookie is not accepted here. A browser adds cookies by itself but not these headers,
        // which is why this branch can do without SameOrigin.
        QByteArray given = Header(request, kTokenHeader);
        if (given.isEmpty() && Header(request, "authorization").startsWith("Bearer ")) {
            // Skips the 7 characters of "Bearer ".
            given = Header(request, "authorization").mid(7);
        }
        if (!SameToken(given.trimmed().toStdString(), token_)) {
            return JsonError(403, "this action needs the web token in the X-Kelvane-Token header");
        }
        ServerControl::Result result =
            queueAction ? control_.Queue(action[2], action[1])
                        : control_.Switch(action[0], QString::fromUtf8(request.body.trimmed()));
        if (!result.ok) {
            // The status hangs on the wording of the error: one that starts with "no row" gives
            // 404 for a queue action. If ServerControl words it differently, callers get 400.
            return JsonError(queueAction && result.error.startsWith("no row") ? 404 : 400, result.error);
        }
        if (queueAction) {
            return Json({{"ok", true}, {"done", result.done}, {"rows", status_.Queue()}});
        }
        // Read back from the controller after the switch. Its flags say "stop", so they are
        // negated for the answer.
        return Json({{"ok", true},
                     {"collecting", !controller_.StopCollecting()},
                     {"printing", !controller_.StopPrinting()}});
    }

    // A form of the pages: from this console's own pages, with the token in a field.
    if (!SameOrigin(request)) {
        return Html(403, "Refused", "The form did not come from this console's own pages.");
    }
    const QUrlQuery form = Form(request.body);
    const QString given = FormValue(form, "token");
    // The token has to be in the form itself; a valid cookie alone is not enough to act.
    if (!SameToken(given.toStdString(), token_)) {
        return Html(403, "Refused", "This action needs the web token (the program folder's web-token file).");
    }
    if (signIn) {
        QString back = FormValue(form, "back");
        if (!back.startsWith(QLatin1Char('/')) || back.startsWith(QLatin1String("//"))) {
            back = QStringLiteral("/");
        }
        WebResponse response = SeeOther(back);
        // The value has just matched the token, so SignedIn will accept it from now on. HttpOnly
        // hides it from scripts, SameSite=Strict keeps it off requests that start on other sites,
        // and Path=/ sends it for all pages. With no expiry given, it lasts for the browser
        // session.
        response.headers.push_back({"Set-Cookie", QByteArray(kCookie) + "=" + given.toUtf8() +
                                                      "; HttpOnly; SameSite=Strict; Path=/"});
        return response;
    }
    ServerControl::Result result = queueAction ? control_.Queue(action[2], action[1])
                                               : control_.Switch(action[0], FormValue(form, "how"));
    if (!result.ok) {
        return Html(queueAction && result.error.startsWith("no row") ? 404 : 400, "Not done", result.error);
    }
    // Leads back to the page that shows the effect: the queue for a row, the overview for a
    // switch.
    return SeeOther(queueAction ? QStringLiteral("/queue") : QStringLiteral("/"));
}
