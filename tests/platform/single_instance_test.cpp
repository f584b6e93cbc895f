#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/qt_application.h"

namespace {

using ::testing::ElementsAre;

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication<QCoreApplication>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        serverName_ = QStringLiteral("kelvane-test-%1-%2").arg(getpid()).arg(QString::fromUtf8(info->name()));
    }

    // Runs the event loop until `count` messages have arrived; the deadline only keeps a broken build
    // from hanging the run.
    static QStringList Receive(SingleInstance& primary, int count) {
        QStringList received;
        QEventLoop loop;
        QObject::connect(&primary, &SingleInstance::messageReceived, &loop, [&](const QString& message) {
            received.append(message);
            if (received.size() >= count) {
                loop.quit();
            }
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return received;
    }

    QString serverName_;
};

TEST_F(SingleInstanceTest, SecondInstanceFindsThePrimaryAndHandsOverMessages) {
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));

    SingleInstance primary(serverName_);
    ASSERT_TRUE(primary.BecomePrimary());
    EXPECT_TRUE(primary.IsPrimary());

    SingleInstance second(serverName_);
    EXPECT_FALSE(second.BecomePrimary());
    EXPECT_FALSE(second.IsPrimary());

    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("reload"), serverName_));
    EXPECT_THAT(Receive(primary, 2), ElementsAre(QStringLiteral("show"), QStringLiteral("reload")));
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceThePrimaryEnds) {
    {
        SingleInstance primary(serverName_);
        ASSERT_TRUE(primary.BecomePrimary());
    }
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    SingleInstance next(serverName_);
    EXPECT_TRUE(next.BecomePrimary());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceIsTakenOver) {
    // A socket file that nobody listens on any more, as a killed instance leaves it.
    const QByteArray path = (QDir::tempPath() + QLatin1Char('/') + serverName_).toUtf8();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_EQ(access(path.constData(), F_OK), 0);
    EXPECT_FALSE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));

    SingleInstance primary(serverName_);
    ASSERT_TRUE(primary.BecomePrimary());
    ASSERT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show"), serverName_));
    EXPECT_THAT(Receive(primary, 1), ElementsAre(QStringLiteral("show")));
}

TEST(SingleInstanceNameTest, DefaultNameIsPerUserAndPrefersTheRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::DefaultServerName(), QStringLiteral("kelvane-%1").arg(getuid()));

    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(SingleInstance::DefaultServerName(),
              runtime.path() + QStringLiteral("/kelvane-%1").arg(getuid()));
    // The default name works as a server name.
    EnsureQtApplication<QCoreApplication>();
    SingleInstance primary;
    ASSERT_TRUE(primary.BecomePrimary());
    EXPECT_TRUE(SingleInstance::SendToPrimary(QStringLiteral("show")));

    if (wasSet) {
        qputenv("XDG_RUNTIME_DIR", saved);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace
