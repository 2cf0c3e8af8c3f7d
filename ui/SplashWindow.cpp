// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SplashWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

// The built-in picture: the product name on a dark gradient with a film strip.
QPixmap BuiltInPicture(const QString& versionText) {
    QPixmap pm(420, 220);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(34, 52, 86));
    g.setColorAt(1, QColor(12, 20, 36));
    p.fillRect(pm.rect(), g);
    p.setBrush(QColor(255, 255, 255, 30));
    p.setPen(Qt::NoPen);
    // These are the film strip's holes: translucent white squares every 28 pixels along the top
    // and bottom edges, drawn with no outline.
    for (int x = 10; x < pm.width(); x += 28) {
        p.drawRect(x, 14, 16, 10);
        p.drawRect(x, pm.height() - 24, 16, 10);
    }
    QFont title("DejaVu Sans", 30, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 50, pm.width(), 70), Qt::AlignCenter, "Quillmar");
    QFont small("DejaVu Sans", 10);
    p.setFont(small);
    p.setPen(QColor(190, 205, 230));
    p.drawText(QRect(0, 120, pm.width(), 24), Qt::AlignCenter,
               QCoreApplication::translate("TfrmCover", "Video and audio converter"));
    p.drawText(QRect(0, 150, pm.width(), 24), Qt::AlignCenter, versionText.trimmed());
    return pm;
}

}  // namespace

TfrmCover::TfrmCover(const QString& programFolder, const QString& versionText)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmCover");
    // The folder is joined without a separator, so it must end with '/'.
    const QString file = programFolder + "skin/quillmarcover.jpg";
    if (QFile::exists(file)) picture_.load(file);
    // A file that exists but cannot be decoded leaves the pixmap null, so the built-in picture is
    // used then too.
    if (picture_.isNull()) picture_ = BuiltInPicture(versionText);
    // The device-independent size divides by the pixmap's device pixel ratio, so a high-density
    // picture keeps its logical size.
    setFixedSize(picture_.deviceIndependentSize().toSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    tmr1_.setInterval(1000);
    // The timer checks once a second. Until CloseWhenShown is called, or while the main window is
    // hidden, the splash stays open. The QPointer reads as null once that window is destroyed.
    connect(&tmr1_, &QTimer::timeout, this, [this] {
        if (mainWindow_ && mainWindow_->isVisible()) close();
    });
    tmr1_.start();
}

void TfrmCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The pixmap is drawn unscaled at the origin, which fills the window because the window was
    // fixed to the pixmap's size.
    p.drawPixmap(0, 0, picture_);
}
