// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PreviewerWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <atomic>
#include <memory>

#include "base/FFUtils.h"
#include "base/MainThread.h"

TPreviewerWindow::TPreviewerWindow()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName("frmPreviewer");
    setAccessibleName(tr("Conversion preview"));
    // The window is always exactly the picture's size and paintEvent draws all of it, so Qt skips
    // clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewerWindow::ShowPicture(QImage picture, const QString& title) {
    // The window is centred only when it was hidden, so later pictures leave a window the user
    // moved where it is. Example: a 640×360 picture, with the available area centred at (960,540),
    // is placed at (640,360).
    const bool first = !isVisible();
    picture_ = std::move(picture);
    if (size() != picture_.size()) setFixedSize(picture_.size());
    setWindowTitle(title);
    if (first) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(picture_.width() / 2, picture_.height() / 2));
        show();
    }
    update();
}

void TPreviewerWindow::paintEvent(QPaintEvent*) { QPainter(this).drawImage(0, 0, picture_); }

void TPreviewerWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The window has no title bar to grab beyond its close box: the whole picture moves it.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TPreviewerWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) move(event->globalPosition().toPoint() - grab_);
}

void TPreviewerWindow::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TPreviewerWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // closed is emitted after the base handling, so its handler sees a window that is already
    // closing.
    Q_EMIT closed();
}

namespace {

// The one window and the previewer that has it. GUI thread only.
struct TSharedWindow {
    QPointer<TPreviewerWindow> window;
    // This is the TQtPreviewer that last showed a picture; it is compared against this in the
    // destructor.
    const void* owner = nullptr;
    // This is the closed flag of the owning previewer. Closing the window sets it, so only that
    // previewer starts refusing pictures.
    std::shared_ptr<std::atomic<bool>> ownerClosed;
    std::function<void()> onClosed;
};

class TQtPreviewer : public TPreviewer {
public:
    explicit TQtPreviewer(std::shared_ptr<TSharedWindow> shared) : shared_(std::move(shared)) {}

    ~TQtPreviewer() override {
        // Only the previewer that still owns the window removes it. One that lost the window to a
        // later task's previewer leaves it alone.
        CallInMainThread([this] {
            if (shared_->owner != this) return;
            shared_->owner = nullptr;
            // Later: the window may be the one closing right now.
            if (shared_->window) shared_->window->deleteLater();
        });
    }

    bool ShowFrame(const TBitmapView& bitmap, int, int64_t ptsUs) override {
        // An empty bitmap shows nothing, but previewing goes on. Once the window is closed, false
        // tells the engine to stop.
        if (*closed_ || bitmap.Empty()) return !*closed_;
        // A copy: the worker reuses its bitmap for the next frame.
        QImage picture =
            QImage(bitmap.bits, bitmap.width, bitmap.height, bitmap.stride, QImage::Format_BGR888).copy();
        const QString title = QString::fromStdString(MediaTimeText(ptsUs));
        // This captures by reference the locals picture and title; s.window is used only inside
        // this GUI-thread call.
        CallInMainThread([&] {
            if (*closed_) return;
            TSharedWindow& s = *shared_;
            // The window is created on the first picture and again after one was deleted. Its
            // handler holds only a weak_ptr, so a window that outlives every previewer does not
            // keep the shared state alive.
            if (!s.window) {
                s.window = new TPreviewerWindow;
                std::weak_ptr<TSharedWindow> weak = shared_;
                QObject::connect(s.window, &TPreviewerWindow::closed, s.window, [weak] {
                    const std::shared_ptr<TSharedWindow> s = weak.lock();
                    if (!s) return;
                    if (s->ownerClosed) *s->ownerClosed = true;
                    if (s->onClosed) s->onClosed();
                });
            }
            // Showing a picture takes the window over: from now on, closing it sets this
            // previewer's flag and not the previous owner's.
            s.owner = this;
            s.ownerClosed = closed_;
            s.window->ShowPicture(std::move(picture), title);
        });
        return !*closed_;
    }

private:
    std::shared_ptr<TSharedWindow> shared_;
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

TPreviewerFactory QtPreviewerFactory(std::function<void()> onClosed) {
    auto shared = std::make_shared<TSharedWindow>();
    shared->onClosed = std::move(onClosed);
    return [shared]() -> std::unique_ptr<TPreviewer> { return std::make_unique<TQtPreviewer>(shared); };
}
