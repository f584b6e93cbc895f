// One running instance per user (or per program folder): the first start listens on a local socket; a
// later start finds it answering, hands over a message ("show", or "reload" from the settings program)
// and exits. Requests that want an answer (the settings program's queue commands) get one line back.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // Only this user may reach the socket; with `groupAccess` also the members of the socket's group (the
    // group of the folder it is made in when that folder has the set-group-id bit).
    explicit SingleInstance(const QString& serverName = DefaultServerName(), QObject* parent = nullptr,
                            bool groupAccess = false);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Starts listening unless another instance answers on the server name (then false). A socket file
    // left by a crashed instance, which nobody answers, is removed first. The check and the start hold
    // a lock file beside the socket, so two instances started at once cannot both become primary.
    bool BecomePrimary();
    bool IsPrimary() const;

    // Delivers one line of text to the primary instance; false when none answers. Blocks for at most a
    // few seconds; needs no event loop.
    static bool SendToPrimary(const QString& message, const QString& serverName = DefaultServerName());
    // Sends one line and waits up to `timeoutMs` for the one line of answer (without its line end). False
    // when nobody answers on the name or no answer comes in time. Needs no event loop.
    static bool Ask(const QString& request, QString& answer, const QString& serverName = DefaultServerName(),
                    int timeoutMs = 10000);

    // Lines for which `answerer` returns a text that is not null are answered with that text on their own
    // connection, which is then closed; every other line is emitted as messageReceived.
    void SetAnswerer(std::function<QString(const QString& line)> answerer) {
        answerer_ = std::move(answerer);
    }
    // "kelvane-" and the user id: a socket in $XDG_RUNTIME_DIR when that is set, else in the temporary
    // folder.
    static QString DefaultServerName();

  signals:
    // One per line received, on the primary instance's event loop.
    void messageReceived(const QString& message);

  private:
    void AcceptConnections();
    void ReadLines(QLocalSocket* socket, bool connectionEnded);

    void Handle(QLocalSocket* socket, const QString& line);

    QString serverName_;
    QLocalServer* server_;  // child of this object
    std::function<QString(const QString&)> answerer_;
};
