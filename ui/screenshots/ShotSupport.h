// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the screenshot tool's parts share: serving events while a window settles, and writing
// a window's picture.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace shots {

// Serves events for at most ms milliseconds, stopping early once done() holds; true when it held.
inline bool WaitUntil(int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done()) return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Writes OUT/NAME.png and says so.
inline bool Save(QWidget& w, const QString& out, const QString& name) {
    const QString path = out + "/" + name + ".png";
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace shots
