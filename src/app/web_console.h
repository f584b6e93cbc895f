// The web console: pages (Overview, Queue, History with a page per job, Errors), a JSON API of the same
// shapes as the settings tool's --json, /healthz and /metrics, served by the server itself on the
// addresses and port of the general settings (Qt HTTP Server). Reading is open to whoever reaches the
// address; every action is a POST that carries the program folder's web token, in a header for the API or
// in a form field for the pages (which must then come from the console's own origin). See doc/http-api.md.
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/server_control.h"
#include "app/server_status.h"

class Controller;

struct WebRequest {
    QByteArray method;  // "GET", "POST", ...
    QString path;
    QUrlQuery query;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct WebResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

class WebConsole : public QAbstractHttpServer {
  public:
    static constexpr const char* kTokenHeader = "x-kelvane-token";
    // How long a processing pass may run, or the timer go without a tick, before /healthz says 503.
    static constexpr long long kStuckMs = 15 * 60 * 1000;

    // `token` empty: every action is refused.
    WebConsole(Controller& controller, ServerStatus& status, std::string token, QObject* parent = nullptr);

    // Listens on each of `addresses` (separated by commas or spaces) at `port`; 0 lets the system choose
    // (tests). False, with `problem` set, when an address is not one or cannot be listened on.
    bool Listen(const std::string& addresses, quint16 port, std::string& problem);

    // The answer to one request; the network side only translates.
    WebResponse Respond(const WebRequest& request);

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    WebResponse Get(const WebRequest& request);
    WebResponse Post(const WebRequest& request);
    WebResponse Health();
    WebResponse HistoryApi(const WebRequest& request);
    WebResponse HistoryHtml(const WebRequest& request);
    // The token from the request's cookie when it is the right one, else empty.
    QString SignedIn(const WebRequest& request) const;
    bool SameOrigin(const WebRequest& request) const;

    Controller& controller_;
    ServerStatus& status_;
    ServerControl control_;
    std::string token_;
};
