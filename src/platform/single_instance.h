// One running instance per user (or per program folder): the first start listens on a local socket; a
// later start finds it answering, hands over a message ("show", or "reload" from the settings program)
// and exits. Requests that want an answer (the settings program's queue commands) get one line back.
//
// The socket lives in a folder that its server's user owns and nobody else may write (never under a
// guessable name in the shared temporary folder), and a client talks only to a server running as itself,
// as root or as the owner of that folder (SO_PEERCRED), so that a socket another user put in the way is
// never told anything. A request line is at most kMaxLine bytes; a longer one is answered with an error
// and its connection closed, so that a client cannot make the server's memory grow.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // The longest request line, without its line end.
    static constexpr qint64 kMaxLine = 64 * 1024;

    // `serverName` is the socket's absolute path. Only this user may reach the socket; with `groupAccess`
    // also the members of the socket's group (the group of the folder it is made in when that folder has
    // the set-group-id bit).
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr, bool groupAccess = false);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Starts listening unless another instance answers on the server name (then false). A socket file
    // left by a crashed instance, which nobody answers, is removed first. The check and the start hold
    // a lock file beside the socket, so two instances started at once cannot both become primary. The
    // socket's folder is made (for this user alone) when it is missing; false, with Problem() saying why,
    // when it belongs to another user or anyone may write it.
    bool BecomePrimary();
    bool IsPrimary() const;
    // Why the last BecomePrimary could not listen; empty when it did or when another instance answered.
    const QString& Problem() const { return problem_; }

    // Delivers one line of text to the primary instance; false when none answers. Blocks for at most a
    // few seconds; needs no event loop.
    static bool SendToPrimary(const QString& message, const QString& serverName);
    // Sends one line and waits up to `timeoutMs` for the one line of answer (without its line end). False
    // when nobody answers on the name or no answer comes in time. Needs no event loop.
    static bool Ask(const QString& request, QString& answer, const QString& serverName,
                    int timeoutMs = 10000);

    // Lines for which `answerer` returns a text that is not null are answered with that text on their own
    // connection, which is then closed; every other line is emitted as messageReceived.
    void SetAnswerer(std::function<QString(const QString& line)> answerer) {
        answerer_ = std::move(answerer);
    }
    // The per-user socket: "kelvane-" and the user id in $XDG_RUNTIME_DIR when that is set, else
    // "kelvane.socket" in the folder "kelvane-" and the user id inside `fallbackFolder` (the program
    // folder), which BecomePrimary makes for this user alone.
    static QString DefaultServerName(const QString& fallbackFolder);

  signals:
    // One per line received, on the primary instance's event loop.
    void messageReceived(const QString& message);

  private:
    void AcceptConnections();
    void ReadLines(QLocalSocket* socket, bool connectionEnded);

    void Handle(QLocalSocket* socket, const QString& line);

    QString serverName_;
    QString problem_;
    QLocalServer* server_;  // child of this object
    std::function<QString(const QString&)> answerer_;
};
