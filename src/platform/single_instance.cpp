#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {

constexpr int kConnectMs = 1000;
constexpr int kLockMs = 5000;

// Where QLocalServer puts the socket file for a name, so that the lock file can sit beside it.
QString SocketPath(const QString& serverName) {
    if (serverName.startsWith(QLatin1Char('/'))) {
        return serverName;
    }
    return QDir::tempPath() + QLatin1Char('/') + serverName;
}

bool SomeoneAnswers(const QString& serverName) {
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (!probe.waitForConnected(kConnectMs)) {
        return false;
    }
    probe.disconnectFromServer();
    return true;
}

}  // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent, bool groupAccess)
    : QObject(parent), serverName_(serverName), server_(new QLocalServer(this)) {
    server_->setSocketOptions(groupAccess ? QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption
                                          : QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultServerName() {
    const QString name = QStringLiteral("kelvane-") + QString::number(::getuid());
    // The runtime folder belongs to the user alone, so nobody else can put a socket under our name
    // there; /tmp is shared.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return runtime + QLatin1Char('/') + name;
    }
    return name;
}

bool SingleInstance::IsPrimary() const {
    return server_->isListening();
}

bool SingleInstance::BecomePrimary() {
    if (server_->isListening()) {
        return true;
    }
    QLockFile lock(SocketPath(serverName_) + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockMs)) {
        return false;
    }
    if (SomeoneAnswers(serverName_)) {
        return false;
    }
    if (server_->listen(serverName_)) {
        return true;
    }
    if (server_->serverError() != QAbstractSocket::AddressInUseError) {
        return false;
    }
    // Nobody answered, so the socket file is what a crashed instance left behind.
    QLocalServer::removeServer(serverName_);
    return server_->listen(serverName_);
}

bool SingleInstance::SendToPrimary(const QString& message, const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    QByteArray line = message.toUtf8();
    line.append('\n');
    if (socket.write(line) != line.size()) {
        return false;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kConnectMs)) {
            return false;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(kConnectMs);
    }
    return true;
}

bool SingleInstance::Ask(const QString& request, QString& answer, const QString& serverName, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    QByteArray line = request.toUtf8();
    line.append('\n');
    socket.write(line);
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) {
        return false;
    }
    QByteArray received;
    while (!received.contains('\n')) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) {
            // The server closes the connection after its answer; what arrived with the close counts.
            received += socket.readAll();
            break;
        }
        received += socket.readAll();
    }
    socket.abort();
    int end = received.indexOf('\n');
    if (end < 0) {
        return false;
    }
    answer = QString::fromUtf8(received.left(end));
    return true;
}

void SingleInstance::Handle(QLocalSocket* socket, const QString& line) {
    if (answerer_) {
        QString answer = answerer_(line);
        if (!answer.isNull()) {
            QByteArray reply = answer.toUtf8();
            reply.append('\n');
            socket->write(reply);
            socket->disconnectFromServer();  // after the pending answer is written
            return;
        }
    }
    emit messageReceived(line);
}

void SingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (socket->state() == QLocalSocket::UnconnectedState) {
            // The sender wrote and went before we got here; no signal will come for this one.
            ReadLines(socket, true);
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadLines(socket, false); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            ReadLines(socket, true);
            socket->deleteLater();
        });
        ReadLines(socket, false);
    }
}

void SingleInstance::ReadLines(QLocalSocket* socket, bool connectionEnded) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        Handle(socket, QString::fromUtf8(line.chopped(1)));
    }
    if (connectionEnded && socket->bytesAvailable() > 0) {
        Handle(socket, QString::fromUtf8(socket->readAll()));
    }
}
