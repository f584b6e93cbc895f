/*
 * Checks how one process claims a socket name and how others hand it messages. BecomePrimary
 * claims the name, and the static SendToPrimary and Ask talk to whoever holds it. Messages sent
 * from the test's own thread wait until the primary's event loop runs, so the tests send first and
 * then call Receive. Raw sockets, a client thread and a forked child play the crashed instance,
 * the overlong request and the other user; the cases with another user's folder or socket are
 * skipped without root.
 */
#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/qt_application.h"
#include "support/temp_dir.h"

namespace {

using ::testing::ElementsAre;

// Gives each test a socket path in its own temporary folder, so that tests cannot meet each
// other's primary or a running program.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication<QCoreApplication>();
        serverName_ = QString::fromStdString(dir_ / "kelvane.socket");
    }

    // Runs the event loop until `count` messages have arrived; the deadline only keeps a broken build
    // from hanging the run.
    static QStringList Receive(SingleInstance& primary, int count) {
        QStringList received;
        QEventLoop loop;
        // The loop is the context object of the connection, so the connection ends with it and the
        // lambda cannot touch these locals after the return. Messages sent earlier are not missed,
        // because they are delivered only once the loop below runs.
        QObject::connect(&primary, &SingleInstance::messageReceived, &loop, [&](const QString& message) {
            received.append(message);
            if (received.size() >= count) {
                loop.quit();
            }
        });
        // On a timeout the list comes back shorter than asked for, and the caller's matcher
        // reports what is missing.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return received;
    }

    TempDir dir_{"kelvane-instance"};
    QString serverName_;
};

// A listening socket at `path` made by a child process running as `uid`; answers the child's pid. The
// child keeps the first connection's bytes in `received` (a file) and ends when that connection closes.
pid_t ListenAs(uid_t uid, const std::string& path, const std::string& received) {
    // From here the child runs on its own and leaves only through _exit: 2 if it could not change
    // user, 3 if it could not bind or listen, 0 once a connection has been read to its end.
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    // The group goes first: once the user id is no longer root's, the process may not change its
    // group.
    if (setgid(uid) != 0 || setuid(uid) != 0) {
        _exit(2);
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        _exit(3);
    }
    // This blocks until somebody connects, so the parent has to connect once before it waits for
    // the child.
    const int client = accept(fd, nullptr, nullptr);
    char buffer[256];
    std::string got;
    for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<size_t>(n));
    }
    FILE* out = fopen(received.c_str(), "w");
    if (out != nullptr) {
        fputs(got.c_str(), out);
        fclose(out);
    }
    // Unlike exit, _exit runs no exit handlers and flushes no buffered output that the child
    // inherited from the test process.
    _exit(0);
}

TEST_F(SingleInstanceTest, SecondInstanceFindsThePrimaryAndHandsOverMessages) {
    // With nobody holding the name, sending reports failure rather than waiting for a primary to
    // appear.
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));

    SingleInstance primary(serverName_);
    ASSERT_TRUE(primary.BecomePrimary());
    EXPECT_TRUE(primary.IsPrimary());

    SingleInstance second(serverName_);
    EXPECT_FALSE(second.BecomePrimary());
    EXPECT_FALSE(second.IsPrimary());

    // Both sends succeed before the primary has run its event loop; the messages are then
    // delivered in the order sent.
    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("reload"), serverName_));
    EXPECT_THAT(Receive(primary, 2), ElementsAre(QStringLiteral("show"), QStringLiteral("reload")));
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceThePrimaryEnds) {
    {
        SingleInstance primary(serverName_);
        // Leaving this block destroys the primary, which must give up the name without any
        // explicit call.
        ASSERT_TRUE(primary.BecomePrimary());
    }
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    SingleInstance next(serverName_);
    EXPECT_TRUE(next.BecomePrimary());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsTakenOver) {
    // A socket file that nobody listens on any more, as a killed instance leaves it.
    const QByteArray path = serverName_.toUtf8();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket does not remove its file, so the path stays in the way and a plain
    // bind to it would fail.
    close(fd);
    ASSERT_EQ(access(path.constData(), F_OK), 0);
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));

    SingleInstance primary(serverName_);
    ASSERT_TRUE(primary.BecomePrimary());
    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    EXPECT_THAT(Receive(primary, 1), ElementsAre(QStringLiteral("show")));
}

TEST_F(SingleInstanceTest, ALineLongerThanTheLimitIsAnsweredWithAnErrorAndTheConnectionClosed) {
    SingleInstance primary(serverName_);
    ASSERT_TRUE(primary.BecomePrimary());
    QStringList received;
    QObject::connect(&primary, &SingleInstance::messageReceived,
                     [&](const QString& message) { received.append(message); });

    std::string answer;
    bool done = false;
    // The client blocks while it waits for the answer, and the primary can answer only while this
    // thread runs the event loop, so the two need separate threads.
    std::thread client([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = serverName_.toUtf8();
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // Without a line end the server never sees a complete request and has to act on the
            // length alone.
            const std::string line(SingleInstance::kMaxLine + 1000, 'x');  // and no line end
            (void)!write(fd, line.data(), line.size());
            char buffer[256];
            // The loop goes on past the answer until the connection ends, so reaching the line
            // after it also shows that the server closed its side.
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
                answer.append(buffer, static_cast<size_t>(n));
            }
        }
        close(fd);
        done = true;
    });
    QDeadlineTimer deadline(20000);
    while (!done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    client.join();
    EXPECT_EQ(answer, "{\"ok\":false,\"error\":\"request line longer than 65536 bytes\"}\n");
    EXPECT_TRUE(received.isEmpty());
    // The server goes on answering others.
    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    EXPECT_THAT(Receive(primary, 1), ElementsAre(QStringLiteral("show")));
}

TEST_F(SingleInstanceTest, NoSocketInAFolderAnyoneMayWriteOrAnotherUserOwns) {
    const std::string shared = dir_ / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    // The mode given to mkdir is reduced by the umask, so chmod sets it exactly. The sticky bit,
    // as on /tmp, stops users from deleting each other's files but still lets anyone create a
    // socket here first.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    SingleInstance inShared(QString::fromStdString(shared + "/kelvane.socket"));
    EXPECT_FALSE(inShared.BecomePrimary());
    EXPECT_TRUE(inShared.Problem().contains("anyone may write")) << inShared.Problem().toStdString();

    if (geteuid() != 0) {
        GTEST_SKIP() << "a folder of another user needs root to make";
    }
    const std::string others = dir_ / "others";
    // Mode 0755 lets only the owner write, so the refusal expected below comes from the ownership
    // and not from the check for shared folders.
    ASSERT_EQ(mkdir(others.c_str(), 0755), 0);
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    SingleInstance inOthers(QString::fromStdString(others + "/kelvane.socket"));
    EXPECT_FALSE(inOthers.BecomePrimary());
    EXPECT_TRUE(inOthers.Problem().contains("another user")) << inOthers.Problem().toStdString();
}

TEST_F(SingleInstanceTest, ASocketAnotherUserPutInTheWayIsNeverTalkedTo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's socket needs root to make";
    }
    // A shared folder, as /tmp is: another user binds the name first.
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    const std::string shared = dir_ / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string socketPath = shared + "/kelvane-0";
    const std::string received = shared + "/received";
    const pid_t other = ListenAs(65534, socketPath, received);
    // The child needs a moment to bind; it gets up to 200 waits of 10 ms, about two seconds.
    for (int i = 0; i < 200 && access(socketPath.c_str(), F_OK) != 0; ++i) {
        usleep(10000);
    }
    ASSERT_EQ(access(socketPath.c_str(), F_OK), 0) << "the other user's socket";
    const QString name = QString::fromStdString(socketPath);
    // The child accepts a single connection and records its bytes, so the first call to reach it
    // is the one whose silence is checked at the end.
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), name));
    QString answer;
    EXPECT_FALSE(SingleInstance::Ask(QStringLiteral("queue list"), answer, name, 1000));
    int status = 0;
    // The child writes its record just before it ends, so the file may be read only after this
    // wait. Exit status 0 also rules out that it never listened, which would make an empty record
    // meaningless.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string got;
    if (FILE* in = fopen(received.c_str(), "r")) {
        char buffer[256];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) {
            got.append(buffer, n);
        }
        fclose(in);
    }
    EXPECT_EQ(got, "");  // connected, then left without a word
}

TEST(SingleInstanceNameTest, DefaultNameIsPerUserAndNeverInASharedFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Kept apart from the value, because a variable set to an empty string and one not set at all
    // both read as empty, and the end of the test restores whichever it was.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    TempDir program("kelvane-program");
    const QString programFolder = QString::fromStdString(program.Slashed());
    qunsetenv("XDG_RUNTIME_DIR");
    const QString privateName = SingleInstance::DefaultServerName(programFolder);
    // Without a runtime folder the socket goes into a subfolder named after the user id: for user
    // 1000 it is kelvane-1000/kelvane.socket in the program folder.
    EXPECT_EQ(privateName, programFolder + QStringLiteral("kelvane-%1/kelvane.socket").arg(getuid()));
    EnsureQtApplication<QCoreApplication>();
    {
        SingleInstance primary(privateName);
        ASSERT_TRUE(primary.BecomePrimary()) << primary.Problem().toStdString();
        struct stat info {};
        // The test never made this subfolder, so it exists only because BecomePrimary created it.
        ASSERT_EQ(stat(program.File("kelvane-" + std::to_string(getuid())).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);  // made for this user alone
        EXPECT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), privateName));
    }

    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString runtimeName = SingleInstance::DefaultServerName(programFolder);
    // In a runtime folder the name with the user id is the socket itself, with no subfolder in
    // between.
    EXPECT_EQ(runtimeName, runtime.path() + QStringLiteral("/kelvane-%1").arg(getuid()));
    SingleInstance primary(runtimeName);
    ASSERT_TRUE(primary.BecomePrimary()) << primary.Problem().toStdString();
    EXPECT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), runtimeName));

    if (wasSet) {
        qputenv("XDG_RUNTIME_DIR", saved);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace
