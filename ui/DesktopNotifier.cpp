// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "app/GlobalUnit.h"

namespace {
// The bus name, object path and interface of the freedesktop Notifications service; the signal
// subscriptions and the Notify call all use them.
const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
}  // namespace

TDesktopNotifier::TDesktopNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void TDesktopNotifier::Notify(const QString& summary, const QString& body, std::function<void()> clicked) {
    if (!bus_.isConnected()) return;
    // The two signal subscriptions are made once, at the first notification that finds a connected
    // bus.
    if (!listening_) {
        bus_.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(ActionInvoked(uint, QString)));
        bus_.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(NotificationClosed(uint, uint)));
        listening_ = true;
    }
    // Notify's arguments in order: application name, replaced id 0 (a new notification), icon,
    // summary, body, actions as key/label pairs, hints, and expiry -1 (the server's default).
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // "default" is the action of a click on the notification itself.
    call << QString::fromLatin1(kProductTitle) << 0u << QString("quillmar") << summary << body
         << QStringList{"default", tr("Open folder")} << QVariantMap{} << -1;
    // The call does not block; the watcher is a child of this notifier and deletes itself once the
    // reply has come.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* w) {
                // The reply carries the id the service assigned, which is the key ActionInvoked
                // and NotificationClosed look up.
                const QDBusPendingReply<uint> reply = *w;
                // No service, or it refused: the notification is simply not shown.
                if (!reply.isError()) clicked_[reply.value()] = clicked;
                w->deleteLater();
            });
}

// Ids this notifier never stored are ignored.
void TDesktopNotifier::ActionInvoked(uint id, const QString& action) {
    const auto it = clicked_.find(id);
    if (it == clicked_.end()) return;
    // The action is removed before it runs, so each notification runs it at most once.
    const std::function<void()> clicked = std::move(it->second);
    clicked_.erase(it);
    // Any action key other than "default" only drops the entry.
    if (action == "default" && clicked) clicked();
}

// Closing forgets the action whatever the reason.
void TDesktopNotifier::NotificationClosed(uint id, uint) { clicked_.erase(id); }
