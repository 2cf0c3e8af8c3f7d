// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QuitSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace {

// The descriptor the signal handler writes to, or -1 while no handler is installed. A handler can
// reach only globals, so the object's write end is copied here.
int gWriteEnd = -1;

void WakeGuiThread(int) {
    // write may change errno, and the code the signal interrupted may be about to read it, so it
    // is saved and put back.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(gWriteEnd, &byte, 1);
    errno = saved;
}

class TQuitSignals : public QObject {
public:
    TQuitSignals(QObject* parent, int readEnd, int writeEnd, std::function<void()> onQuit)
        : QObject(parent), readEnd_(readEnd), writeEnd_(writeEnd), notifier_(readEnd, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, onQuit = std::move(onQuit)] {
            std::array<char, 16> drain{};
            // The read end is non-blocking, so this loop empties every byte that several signals
            // queued and stops when read returns -1. onQuit then runs once for the whole burst.
            while (::read(readEnd_, drain.data(), drain.size()) > 0) {
            }
            onQuit();
        });
        gWriteEnd = writeEnd_;
        struct sigaction action {};
        action.sa_handler = WakeGuiThread;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        // The previous actions are kept so that the destructor can restore them.
        sigaction(SIGTERM, &action, &oldTerm_);
        sigaction(SIGINT, &action, &oldInt_);
    }
    ~TQuitSignals() override {
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
        // The old handlers are back before this line runs, so no handler can write to the
        // descriptors closed next.
        gWriteEnd = -1;
        ::close(readEnd_);
        ::close(writeEnd_);
    }

private:
    int readEnd_, writeEnd_;
    QSocketNotifier notifier_;
    struct sigaction oldTerm_ {}, oldInt_ {};
};

}  // namespace

bool InstallQuitSignals(QObject* parent, std::function<void()> onQuit) {
    int fds[2];
    // A connected socket pair serves as the pipe. Non-blocking ends keep the handler's write from
    // ever blocking, and CLOEXEC keeps child processes from inheriting them.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return false;
    new TQuitSignals(parent, fds[0], fds[1], std::move(onQuit));  // the parent owns it
    return true;
}
