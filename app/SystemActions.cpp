// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SystemActions.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <thread>

// Declared here because posix_spawnp needs it, so the child inherits this process's environment.
extern char** environ;

bool StartProgramDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // Copied because posix_spawnp takes non-const char* arguments while argv is const; the copy
    // lives until the call returns.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Only the reaping waits, so no zombie stays behind and the caller goes on at once.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

void OpenFolderInBrowser(const std::string& folder) { StartProgramDetached({"xdg-open", folder}); }

bool PowerOffThroughLogind() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "PowerOff");
    call << false;  // not interactive: no password prompt behind a batch that ran unattended
    // Blocks at most 5000 ms; anything but a method reply, an error reply or a timeout included,
    // counts as failure.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void PowerOffComputer(const std::function<bool()>& logind, const std::function<void()>& fallback) {
    // The fallback runs only when logind is empty or returns false.
    if (logind && logind()) return;
    if (fallback) fallback();
}

void PowerOffComputer() {
    PowerOffComputer(PowerOffThroughLogind, [] { StartProgramDetached({"systemctl", "poweroff"}); });
}
