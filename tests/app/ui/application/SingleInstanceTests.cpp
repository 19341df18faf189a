/*
 * Checks how a later start of the application passes its arguments to the one already running,
 * over a local socket found by name. One object listens and emits a signal, while a short-lived
 * second object with the same name forwards. Malformed messages are written with a raw socket, and
 * the last test, built when CORVALE_APP is defined, runs two real processes.
 */
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "app/ui/application/SingleInstance.hpp"

using namespace Corvale;

namespace {

// A new name for each call keeps tests away from each other and from a running application.
QString uniqueName() { return "corvale-test-" + QUuid::createUuid().toString(QUuid::Id128); }

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheFirst) {
    const auto name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QStringList arguments{"viewCorvaleWindow://AboutView", "/data/Run 1.pack"};
    EXPECT_TRUE(SingleInstance(name).forward(arguments));
    // The wait counts a signal that comes while it runs, so the arguments must arrive through the
    // event loop and not during forward().
    ASSERT_TRUE(received.wait());
    EXPECT_EQ(received[0][0].toStringList(), arguments);
    EXPECT_FALSE(SingleInstance(uniqueName()).forward(arguments)) << "another home meets no one";
}

TEST(SingleInstance, AMessageThatIsNoArgumentListIsIgnored) {
    const auto name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QByteArray messages[] = {
        QByteArray::fromHex("7fffffff"), // a count no message holds
        QByteArray::fromHex("00000002"
                            "00000004"
                            "0061"), // a string cut short
        QByteArray::fromHex("0000"), // not even a count
    };
    // Each message has a connection of its own, and closing it tells the receiver that no more
    // bytes follow.
    for (const auto& message : messages) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected());
        socket.write(message);
        ASSERT_TRUE(socket.waitForBytesWritten());
        socket.disconnectFromServer();
    }
    // The instance still takes a later start's arguments, and only those.
    const QStringList arguments{"/data/Run 2.pack"};
    ASSERT_TRUE(SingleInstance(name).forward(arguments));
    ASSERT_TRUE(received.wait());
    // The spy has recorded since before the bad messages, so a count of one shows that none of
    // them raised the signal.
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received[0][0].toStringList(), arguments);
}

TEST(SingleInstance, NamesDifferByHome) {
    const auto home = qgetenv("CORVALE_HOME");
    qputenv("CORVALE_HOME", "/tmp/corvale-home-a");
    const auto a = SingleInstance::serverName();
    qputenv("CORVALE_HOME", "/tmp/corvale-home-b");
    const auto b = SingleInstance::serverName();
    if (home.isEmpty())
        qunsetenv("CORVALE_HOME");
    else
        qputenv("CORVALE_HOME", home);
    // The names are compared after the variable is restored, so later tests see the environment as
    // it was.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("corvale-"));
}

#ifdef CORVALE_APP
// corvale-app itself, offscreen, in a home of its own: a second start with a
// window address makes the first open that window and ends at once.
TEST(SingleInstance, ASecondCorvaleAppOpensTheWindowInTheFirst) {
    QTemporaryDir home;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVALE_HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("CORVALE_LOG_LEVEL", "debug");
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    // This runs when events are processed, so output grows during the qWaitFor calls.
    QObject::connect(&first, &QProcess::readyRead, [&] { output += first.readAll(); });
    first.start(CORVALE_APP, {});
    ASSERT_TRUE(first.waitForStarted());
    // The second process may start only now: without a listener it would find no one to forward
    // to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains("listening as"); }, 60000)) << output.toStdString();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(CORVALE_APP, {"viewCorvaleWindow://AboutView"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("listening as")) << "the second start does not stay";
    EXPECT_TRUE(QTest::qWaitFor([&] { return output.contains("opening AboutView"); }, 60000)) << output.toStdString();

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(60000));
}
#endif

} // namespace
