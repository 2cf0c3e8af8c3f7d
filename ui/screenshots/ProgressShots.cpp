// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screenshots/ProgressShots.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QToolButton>

#include "app/BatchControl.h"
#include "ui/MainWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/screenshots/ShotSupport.h"

bool ShootProgress(TfrmMain& window, const QString& out) {
    TfrmProgress& form = window.ProgressWindow();
    window.findChild<QToolButton*>("btnStart")->click();
    auto* bar = form.findChild<QProgressBar*>("progbarFile");
    auto* timeLeft = form.findChild<QLabel*>("lblTimeLeft");
    bool ok = shots::WaitUntil(120000, [&] { return bar->value() >= 15 && timeLeft->text().contains(':'); });
    if (!ok) std::fprintf(stderr, "the batch did not get going\n");
    shots::WaitUntil(150);  // the newest frame painted
    ok &= shots::Save(form, out, "progress");

    // A double click on the live picture opens the preview window.
    auto* picture = form.findChild<QWidget*>("imgPreview");
    const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, picture->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picture, &click);
    QWidget* previewer = nullptr;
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
    form.findChild<QPushButton*>("btnCancel")->click();
    ok &= shots::WaitUntil(60000, [&] { return !form.isVisible() && !window.Batch().Running(); });
    return ok;
}
