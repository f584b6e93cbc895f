#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kConnectMs = 1000;
constexpr int kLockMs = 5000;
constexpr const char* kRefused = "kelvaneRefused";

QString FolderOf(const QString& serverName) {
    return QFileInfo(serverName).absolutePath();
}

// Why a server must not put its socket in `folder`: another user could replace the socket with one of
// their own. A missing folder is made for this user alone. Empty when the folder will do.
QString FolderProblem(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT || ::mkdir(path.constData(), 0700) != 0 ||
            ::lstat(path.constData(), &info) != 0) {
            return QStringLiteral("cannot make the folder ") + folder + QStringLiteral(": ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return folder + QStringLiteral(" is not a folder");
    }
    if (info.st_uid != ::geteuid()) {
        return QStringLiteral("the folder ") + folder + QStringLiteral(" belongs to another user");
    }
    if ((info.st_mode & S_IWOTH) != 0) {
        return QStringLiteral("anyone may write in the folder ") + folder;
    }
    return {};
}

// A server may be told things when it runs as this user, as root, or as the owner of the folder its socket
// is in (the service's user, for the members of its group).
bool Trusted(QLocalSocket& socket, const QString& serverName) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) !=
        0) {
        return false;
    }
    if (peer.uid == ::geteuid() || peer.uid == 0) {
        return true;
    }
    struct stat info {};
    return ::stat(QFile::encodeName(FolderOf(serverName)).constData(), &info) == 0 && info.st_uid == peer.uid;
}

// Connects to the server on `serverName` if it answers and may be talked to.
bool ConnectTrusted(QLocalSocket& socket, const QString& serverName) {
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    if (!Trusted(socket, serverName)) {
        socket.abort();
        return false;
    }
    return true;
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

QString SingleInstance::DefaultServerName(const QString& fallbackFolder) {
    const QString name = QStringLiteral("kelvane-") + QString::number(::getuid());
    // The runtime folder belongs to the user alone, so nobody else can put a socket under our name there.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        return runtime + QLatin1Char('/') + name;
    }
    QString folder = fallbackFolder;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + name + QStringLiteral("/kelvane.socket");
}

bool SingleInstance::IsPrimary() const {
    return server_->isListening();
}

bool SingleInstance::BecomePrimary() {
    problem_.clear();
    if (server_->isListening()) {
        return true;
    }
    if (!QFileInfo(serverName_).isAbsolute()) {
        problem_ = serverName_ + QStringLiteral(" is not an absolute path");
        return false;
    }
    problem_ = FolderProblem(FolderOf(serverName_));
    if (!problem_.isEmpty()) {
        return false;
    }
    QLockFile lock(serverName_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockMs)) {
        return false;
    }
    if (SomeoneAnswers(serverName_)) {
        return false;
    }
    if (server_->listen(serverName_)) {
        return true;
    }
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered, so the socket file is what a crashed instance left behind.
        QLocalServer::removeServer(serverName_);
        if (server_->listen(serverName_)) {
            return true;
        }
    }
    problem_ = server_->errorString();
    return false;
}

bool SingleInstance::SendToPrimary(const QString& message, const QString& serverName) {
    QLocalSocket socket;
    if (!ConnectTrusted(socket, serverName)) {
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
    if (!ConnectTrusted(socket, serverName)) {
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
        // What a client has sent and the server has not read stays at one line's length.
        socket->setReadBufferSize(kMaxLine + 1);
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
    if (socket->property(kRefused).toBool()) {
        socket->readAll();
        return;
    }
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        Handle(socket, QString::fromUtf8(line.chopped(1)));
    }
    if (socket->bytesAvailable() > kMaxLine) {
        socket->setProperty(kRefused, true);
        socket->readAll();
        socket->write(QByteArrayLiteral("{\"ok\":false,\"error\":\"request line longer than ") +
                      QByteArray::number(kMaxLine) + QByteArrayLiteral(" bytes\"}\n"));
        socket->disconnectFromServer();  // after the answer is written
        return;
    }
    if (connectionEnded && socket->bytesAvailable() > 0) {
        Handle(socket, QString::fromUtf8(socket->readAll()));
    }
}
