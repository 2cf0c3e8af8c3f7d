// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications over a private session bus: a stand-in notification service records what
// it is asked to show and reports a click; without the service, or without a bus, nothing happens.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/DesktopNotifier.h"

using namespace uitest;

namespace {


// A dbus-daemon of the test's own, stopped with the fixture.
struct PrivateBus {
    PrivateBus() {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
        daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!daemon.waitForStarted(kWaitMs)) return;
        while (address.isEmpty() && daemon.waitForReadyRead(kWaitMs))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("notifier");
        QDBusConnection::disconnectFromBus("service");
        daemon.kill();
        daemon.waitForFinished();
    }
    QDBusConnection Connect(const char* name) const { return QDBusConnection::connectToBus(address, name); }

    QProcess daemon;
    QString address;
};

// The notification service as a desktop provides it, reduced to what the notifier uses.
class FakeNotifications : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.Notifications" || message.member() != "Notify") return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply(QVariant::fromValue(kId)));
        return true;
    }
    static constexpr uint kId = 42;
    std::vector<QVariantList> calls;
};

}  // namespace

TEST(DesktopNotifier, ShowsOneNotificationAndRunsItsClick) {
    PrivateBus bus;
    if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection service = bus.Connect("service");
    FakeNotifications fake;
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/Notifications", &fake));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    TDesktopNotifier notifier(bus.Connect("notifier"));
    int clicks = 0;
    notifier.Notify("Conversion finished", "3 converted, 1 failed", [&] { ++clicks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.Pending() == 1; }, kWaitMs));
    ASSERT_EQ(fake.calls.size(), 1u);
    const QVariantList& args = fake.calls[0];
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Quillmar");
    EXPECT_EQ(args[3].toString(), "Conversion finished");
    EXPECT_EQ(args[4].toString(), "3 converted, 1 failed");
    EXPECT_TRUE(args[5].toStringList().contains("default"));

    // A click on another notification is not ours; a click on ours runs the action once.
    QDBusMessage other = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                    "ActionInvoked");
    other << 7u << QString("default");
    service.send(other);
    QDBusMessage click = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                    "ActionInvoked");
    click << FakeNotifications::kId << QString("default");
    service.send(click);
    service.send(click);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }, kWaitMs));
    QTest::qWait(100);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(notifier.Pending(), 0);

    // Closed without a click: forgotten.
    notifier.Notify("Conversion finished", "1 converted, 0 failed", [&] { ++clicks; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.Pending() == 1; }, kWaitMs));
    QDBusMessage closed = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                     "NotificationClosed");
    closed << FakeNotifications::kId << 2u;
    service.send(closed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.Pending() == 0; }, kWaitMs));
    EXPECT_EQ(clicks, 1);
}

TEST(DesktopNotifier, WithoutServiceOrBusNothingHappens) {
    PrivateBus bus;
    if (!bus.address.isEmpty()) {
        // A bus with nobody to show notifications: the call fails quietly.
        QDBusConnection connection = bus.Connect("notifier");
        TDesktopNotifier notifier(connection);
        bool clicked = false;
        notifier.Notify("Conversion finished", "1 converted, 0 failed", [&] { clicked = true; });
        QDBusMessage ping = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "GetId");
        EXPECT_EQ(connection.call(ping).type(), QDBusMessage::ReplyMessage);  // the notify reply came before
        QTest::qWait(50);
        EXPECT_EQ(notifier.Pending(), 0);
        EXPECT_FALSE(clicked);
    }
    // No bus at all.
    TDesktopNotifier nowhere(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/quillmar-bus"), "none"));
    nowhere.Notify("Conversion finished", "1 converted, 0 failed", [] { ADD_FAILURE() << "clicked"; });
    EXPECT_EQ(nowhere.Pending(), 0);
    QDBusConnection::disconnectFromBus("none");
}
