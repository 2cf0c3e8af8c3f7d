// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's preview window (TPreviewer) on the desktop: a small tool window that stays on top,
// centred on the screen at its first picture, its client area the picture's size, titled with the
// picture's media time. Pressing the left button anywhere in it moves it; closing it makes its
// previewer refuse further pictures (the task then stops previewing).
//
// One window at a time: the tasks of a batch each get a previewer, and a task's previewer takes
// the window over from the one before, so a finished task's last picture never lingers in a second
// window. The window goes when the previewer that has it is freed.
//
// Threads: the engine calls ShowFrame on a task's worker and frees a previewer on a worker or on
// the GUI thread; every use of the window runs on the GUI thread through the main-thread call.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "engine/Previewer.h"

class TPreviewerWindow : public QWidget {
    Q_OBJECT
public:
    TPreviewerWindow();
    // Shows picture at the top-left corner; the client area takes its size.
    void ShowPicture(QImage picture, const QString& title);

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage picture_;
    QPoint grab_;  // where the window was grabbed when the system cannot move it itself
    bool dragging_ = false;
};

// The previewers of one program: they share the window. onClosed runs on the GUI thread when the
// user closes the window.
TPreviewerFactory QtPreviewerFactory(std::function<void()> onClosed);
