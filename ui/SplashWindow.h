// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The splash window (TfrmCover): a borderless picture in the middle of the screen that closes
// itself once the main window shows.
//
// Threads: the GUI thread.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TfrmCover : public QWidget {
    Q_OBJECT
public:
    // programFolder with a trailing '/': "skin/quillmarcover.jpg" there replaces the built-in picture.
    TfrmCover(const QString& programFolder, const QString& versionText);
    // The window whose showing ends the splash.
    void CloseWhenShown(QWidget* mainWindow) { mainWindow_ = mainWindow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QTimer tmr1_;
    QPointer<QWidget> mainWindow_;
};
