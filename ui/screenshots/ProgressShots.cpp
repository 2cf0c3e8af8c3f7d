// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshots/ProgressShots.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QToolButton>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "ui/MainWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/screenshots/ShotSupport.h"

// BeforePreparing is called before each source is prepared. The mutex and condition variable guard
// prepared and release, which the hook and this function both use.
bool ShootProgress(TfrmMain& window, const QString& out) {
    TfrmProgress& form = window.ProgressWindow();
    // The preparation held before its second source, for the shot of the window meanwhile.
    std::mutex mutex;
    std::condition_variable changed;
    int prepared = 0;
    bool release = false;
    window.Batch().BeforePreparing = [&](const std::string&) {
        std::unique_lock lock(mutex);
        // Only the second call blocks, until release or at most 30 s. This keeps the window in its
        // preparing state, and the timeout lets the batch go on anyway.
        if (++prepared == 2) changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
    };
    window.findChild<QToolButton*>("btnStart")->click();
    // Also stops waiting when preparation ends before a second source, for example with a single
    // job.
    bool ok = shots::WaitUntil(30000, [&] {
        std::lock_guard lock(mutex);
        return prepared >= 2 || !window.Batch().Preparing();
    });
    shots::WaitUntil(300);  // the busy bar moving
    ok &= shots::Save(form, out, "progress-preparing");
    {
        // release is set under the lock so the waiting condition cannot miss it, and only then are
        // the waiters woken.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    auto* bar = form.findChild<QProgressBar*>("progbarFile");
    auto* timeLeft = form.findChild<QLabel*>("lblTimeLeft");
    // Running means the file bar has reached 15 and the time-left label shows a time containing
    // ':'.
    ok &= shots::WaitUntil(120000, [&] { return bar->value() >= 15 && timeLeft->text().contains(':'); });
    if (!ok) std::fprintf(stderr, "the batch did not get going\n");
    shots::WaitUntil(150);  // the newest frame painted
    ok &= shots::Save(form, out, "progress");

    // A double click on the live picture opens the preview window.
    auto* picture = form.findChild<QWidget*>("imgPreview");
    // The centre of the picture, given in the widget's own coordinates and in global coordinates.
    const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picture, &click);
    QWidget* previewer = nullptr;
    // Polls the top-level widgets for a visible "frmPreviewer", for up to 20 s.
    shots::WaitUntil(20000, [&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "frmPreviewer" && t->isVisible()) previewer = t;
        return previewer != nullptr;
    });
    if (previewer) {
        shots::WaitUntil(300);
        ok &= shots::Save(*previewer, out, "previewer");
    } else {
        ok = false;
        std::fprintf(stderr, "the preview window did not open\n");
    }
    // Cancels and waits until the form is hidden and the batch has stopped, so the next shot
    // starts from idle. The hook is then cleared so later batches are not held.
    form.findChild<QPushButton*>("btnCancel")->click();
    ok &= shots::WaitUntil(60000, [&] { return !form.isVisible() && !window.Batch().Running(); });
    window.Batch().BeforePreparing = {};
    return ok;
}

// Two conversions at once make lblRunning visible. The user's stored count is put back at the end,
// whatever the result.
bool ShootSeveralRunning(TfrmMain& window, const QString& out) {
    if (MaxConversionsAtOnce() < 2) return true;  // one core: never more than one line
    TfrmProgress& form = window.ProgressWindow();
    const int stored = window.Settings().ConversionsAtOnce();
    window.Settings().SetConversionsAtOnce(2);
    window.findChild<QToolButton*>("btnStart")->click();
    auto* running = form.findChild<QLabel*>("lblRunning");
    auto* bar = form.findChild<QProgressBar*>("progbarFile");
    bool ok = shots::WaitUntil(120000, [&] { return running->isVisible() && bar->value() >= 10; });
    if (!ok) std::fprintf(stderr, "the batch did not run two conversions at once\n");
    shots::WaitUntil(150);  // the newest frame painted
    ok &= shots::Save(form, out, "progress-several");
    form.findChild<QPushButton*>("btnCancel")->click();
    ok &= shots::WaitUntil(60000, [&] { return !form.isVisible() && !window.Batch().Running(); });
    window.Settings().SetConversionsAtOnce(stored);
    return ok;
}
