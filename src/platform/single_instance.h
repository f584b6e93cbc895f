// One running instance per user: the first start listens on a local socket that only this user can
// reach; a later start finds it answering, hands over a message ("show", or "reload" from the settings
// program) and exits.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const QString& serverName = DefaultServerName(), QObject* parent = nullptr);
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
    // "kelvane-" and the user id: a socket in $XDG_RUNTIME_DIR when that is set, else in the temporary
    // folder.
    static QString DefaultServerName();

  signals:
    // One per line received, on the primary instance's event loop.
    void messageReceived(const QString& message);

  private:
    void AcceptConnections();
    void ReadLines(QLocalSocket* socket, bool connectionEnded);

    QString serverName_;
    QLocalServer* server_;  // child of this object
};
