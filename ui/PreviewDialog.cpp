// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PreviewDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/JobRecord.h"
#include "widgets/GuiPost.h"
#include "widgets/SeekBar.h"

// The player is set up before any handler exists: ConnectPlayer, called by the subclass once it is
// built, is what attaches the handlers.
TPreviewDialog::TPreviewDialog(QWidget* parent) : QDialog(parent) {
    // A seek shows the picture at the chosen time: a trim starts exactly there.
    player_.SetPreciseSeek(true);
    // The hook is what makes the player call the handler that ConnectPlayer routes to PictureHook,
    // where a subclass decorates each picture before it is shown.
    player_.SetHook(true);
    // Events come from the player's threads and are handed over as values.
    player_.SetTriggerEventInMainThread(false);
}

// StopPlayer(true) clears the handlers and waits for the player to stop, so no player thread can
// call back into a dialog that is being destroyed.
TPreviewDialog::~TPreviewDialog() { StopPlayer(true); }

// fallback is a QStyle::StandardPixmap passed as int; its icon is used when the icon theme has no
// icon of that name.
QToolButton* TPreviewDialog::PreviewButton(const QString& name, const QString& hint, const char* icon, int fallback) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon),
                                QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(fallback))));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QPushButton* TPreviewDialog::Button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // The accessible name drops the mnemonic marker, so "&Default" is read as "Default".
    QString plain = caption;
    b->setAccessibleName(plain.remove('&'));
    return b;
}

QHBoxLayout* TPreviewDialog::PlayerRow(SeekBar* seekBar) {
    auto* row = new QHBoxLayout;
    imgbtnPlay_ = PreviewButton("imgbtnPlay", tr("play"), "media-playback-start", QStyle::SP_MediaPlay);
    imgbtnpause_ = PreviewButton("imgbtnpause", tr("pause"), "media-playback-pause", QStyle::SP_MediaPause);
    row->addWidget(imgbtnPlay_);
    row->addWidget(imgbtnpause_);
    row->addWidget(seekBar, 1);
    return row;
}

// The connections use this as their context, so they end when the dialog is destroyed.
QHBoxLayout* TPreviewDialog::DialogButtons(const std::function<void()>& onDefault, const std::function<void()>& onOk) {
    auto* row = new QHBoxLayout;
    auto* btnDefault = Button("btnDefault", tr("&Default"));
    auto* btnOk = Button("btnOk", tr("Ok"));
    auto* btnCancel = Button("btnCancel", tr("Cancel"));
    btnOk->setDefault(true);
    row->addWidget(btnDefault);
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    connect(btnDefault, &QPushButton::clicked, this, onDefault);
    connect(btnOk, &QPushButton::clicked, this, onOk);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TPreviewDialog::SetPlayButtons(bool play, bool pause) {
    imgbtnPlay_->setEnabled(play);
    imgbtnpause_->setEnabled(pause);
}

// The libraries are loaded only on the first call for this player, from the LibAV folder beside
// the executable; if loading fails, false is returned and no file is opened.
bool TPreviewDialog::OpenSource(const std::string& fileName, IVideoSink* sink) {
    if (!player_.LibrariesLoaded() &&
        !player_.LoadLibraries(QCoreApplication::applicationDirPath().toStdString() + "/LibAV"))
        return false;
    return player_.Open(fileName, sink);
}

// detached_ is cleared so that posted events count again after a StopPlayer. FileOpened and
// PictureHook capture this because they run while the handlers are set. Position and state are
// posted to the GUI thread, so they hold a QPointer and check it and detached_ again when they
// run.
void TPreviewDialog::ConnectPlayer() {
    detached_ = false;
    QPointer<TPreviewDialog> self(this);
    player_.SetOnFileOpen([this](TFFBaseComponent*, int64_t durationUs, int width, int height, int& screenWidth,
                                 int& screenHeight) { FileOpened(durationUs, width, height, screenWidth, screenHeight); });
    player_.SetOnPosition([self](TFFBaseComponent*, int64_t us) {
        guipost::Post(self, [self, us] { if (self && !self->detached_) self->PositionChanged(us); });
    });
    player_.SetOnState([self](TFFBaseComponent*, TPlayState state) {
        guipost::Post(self, [self, state] { if (self && !self->detached_) self->StateChanged(state); });
    });
    player_.SetOnHook([this](TFFBaseComponent*, const TBitmapView& frame, int64_t pts) { PictureHook(frame, pts); });
}

void TPreviewDialog::StopPlayer(bool wait) {
    // detached_ is set first so that events already posted are dropped when they arrive. The
    // handlers are cleared before Stop, so nothing reaches the dialog while the player winds down.
    detached_ = true;
    player_.SetOnPosition({});
    player_.SetOnState({});
    player_.SetOnHook({});
    player_.SetOnFileOpen({});
    player_.Stop(wait);
}

void TPreviewDialog::WatchFrameStepKeys() {
    // Only widgets that exist now are filtered; children created after this call do not get the
    // Left/Right stepping.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
}

bool TPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // Shift+Left, or any key while playing, falls through to normal handling.
    if ((press || event->type() == QEvent::KeyRelease) && player_.Paused()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            // The release is taken too: the focused seek bar would seek back to its own position.
            if (press) player_.StepFrame(key->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPreviewDialog::SetDecoration(const TlvFilesRecord& job) {
    // This runs on the GUI thread while Decorate may be reading the same values on the video
    // thread.
    std::lock_guard lock(decorationMutex_);
    picture_ = job.Picture();
    crop_ = TCropMargins{job.CropTop, job.CropLeft, job.CropBottom, job.CropRight};
}

void TPreviewDialog::Decorate(const TBitmapView& frame) {
    PictureSettings picture;
    TCropMargins crop;
    {
        // The values are copied under the lock and drawn outside it, so the GUI thread never waits
        // for a whole decoration.
        std::lock_guard lock(decorationMutex_);
        picture = picture_;
        crop = crop_;
    }
    // A watermark picture that cannot be read leaves the rest of the decoration in place.
    decorator_.Decorate(frame, picture);
    OutlineCrop(frame, crop);
}
