// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop notifications through the freedesktop Notifications service on the session bus: the
// end of a batch while the user looks elsewhere. Clicking a notification runs its action. Without
// a bus or without a notification service nothing shows and nothing complains.
//
// Threads: the GUI thread; the bus's replies and signals arrive on its event loop.
#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <map>

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Shows the notification without waiting for the service; clicked runs when the user clicks it.
    void Notify(const QString& summary, const QString& body, std::function<void()> clicked);
    // Notifications shown and not yet clicked or closed.
    int Pending() const { return static_cast<int>(clicked_.size()); }

private Q_SLOTS:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    bool listening_ = false;
    std::map<uint, std::function<void()>> clicked_;  // by the service's notification id
};
