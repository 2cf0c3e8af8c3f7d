// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's preview: the player in pan1, its buttons, seek bar, mute and volume, and
// the snapshot.
#include <QCheckBox>
#include <algorithm>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

#include "app/Snapshot.h"
#include "base/FFUtils.h"
#include "app/SystemActions.h"
#include "app/TrackChoice.h"
#include "ui/MainWindow.h"
#include "ui/ProgressWindow.h"
#include "widgets/GuiPost.h"
#include "widgets/JobListModel.h"
#include "widgets/JobListView.h"
#include "widgets/SeekBar.h"
#include "widgets/VideoPanel.h"

namespace {

// Whole seconds as H:MM:SS, the hours without padding.
QString DurationText(int64_t us) {
    const int64_t s = (us + 500000) / 1000000;
    return QString::asprintf("%d:%.2d:%.2d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                             static_cast<int>(s % 60));
}

}  // namespace

void TfrmMain::ConnectPlayer() {
    // Positions and states come from the player's event thread; they are handed over as values.
    player_.SetTriggerEventInMainThread(false);
    player_.SetHook(true);  // the player keeps the shown frame for snapshots
    // A click on the seek bar shows the picture at that place, not the key frame before it.
    player_.SetPreciseSeek(true);
    QPointer<TfrmMain> self(this);
    player_.SetOnFileOpen([this](TFFBaseComponent*, int64_t durationUs, int width, int height, int& screenWidth,
                                 int& screenHeight) {
        int w = 0, h = 0;
        pan1_->ClientSize(w, h);
        screenWidth = w;
        screenHeight = h;
        FileOpened(durationUs, width, height);
    });
    player_.SetOnPosition([self](TFFBaseComponent*, int64_t us) {
        guipost::Post(self, [self, us] { if (self) self->PositionChanged(us); });
    });
    player_.SetOnState([self](TFFBaseComponent*, TPlayState state) {
        if (state != psEnd) return;
        guipost::Post(self, [self] { if (self) self->EndOfFile(); });
    });
    // A larger window gives a larger picture: the player rescales to the panel.
    connect(pan1_, &VideoPanel::resized, this, [this](int w, int h) {
        if (!stopped_) player_.Resize(w, h);
    });
    connect(trcPreview_, &SeekBar::seekRequested, this, [this](int position, int maximum) {
        if (stopped_ || maximum <= 0) return;
        player_.Seek(0, false, static_cast<int64_t>(static_cast<double>(position) / maximum * durationUs_));
    });
    connect(ckMute_, &QCheckBox::toggled, this, [this](bool on) {
        player_.SetMute(on);
        if (shown_) Guarded([&] { settings_.SetMute(on); });
    });
    connect(trcVolume_, &QSlider::valueChanged, this, [this](int v) { player_.SetAudioVolume(v); });
    connect(trcVolume_, &QSlider::sliderReleased, this,
            [this] { Guarded([&] { settings_.SetVolume(trcVolume_->value()); }); });
    connect(trcVolume_, &QSlider::actionTriggered, this, [this](int action) {
        // Keyboard and page steps have no release; they store at once.
        if (action != QAbstractSlider::SliderMove && !trcVolume_->isSliderDown())
            QMetaObject::invokeMethod(this, [this] { Guarded([&] { settings_.SetVolume(trcVolume_->value()); }); },
                                      Qt::QueuedConnection);
    });
}

void TfrmMain::SetPreviewButtons(bool play, bool pause, bool stop, bool snap) {
    imgbtnPlay_->setEnabled(play);
    imgbtnPAuse_->setEnabled(pause);
    imgbtnStop_->setEnabled(stop);
    imgbtnSnap_->setEnabled(snap);
}

void TfrmMain::Play() {
    if (paused_) {
        player_.Resume();
        paused_ = stopped_ = false;
        SetPreviewButtons(false, true, true, true);
        return;
    }
    if (!player_.LibrariesLoaded() && !player_.LoadLibraries(programFolder_ + "LibAV")) {
        mmoLog_->appendPlainText(QString::fromStdString(player_.LastErrorMessage()));
        return;
    }
    if (jobs_->Count() == 0) {
        jobs_->PreviewRequested = true;
        Add();
        return;
    }
    if (jobs_->Selected() < 0) {
        jobs_->Select(0);
        lvFiles_->scrollTo(model_->index(0, 0));
    }
    OpenSelectedInPlayer();
}

void TfrmMain::OpenSelectedInPlayer() {
    const TJobRow& row = jobs_->Row(jobs_->Selected());
    const std::string file = row.Caption;
    // The job's sound track, and the subtitle it burns in, chosen on the read thread from the
    // file's streams (a copy of the choice: the job may change while the file opens).
    player_.SetStreamChooser([job = *row.Record](const AVFormatContext* input, int& audio, int& subtitle) {
        PreviewStreams(job, input, audio, subtitle);
    });
    // The file opens on the player's read thread (a large one takes a while); the window goes on.
    QPointer<TfrmMain> self(this);
    const bool started = player_.BeginOpen(file, pan1_, false, [self] {
        guipost::Post(self, [self] { if (self) self->PreviewOpened(); });
    });
    if (!started) {
        mmoLog_->appendPlainText(QString::fromStdString(player_.LastErrorMessage()));
        return;
    }
    stopped_ = paused_ = false;
    // Until the first picture, Stop gives the opening up.
    SetPreviewButtons(false, false, true, false);
}

void TfrmMain::PreviewOpened() {
    const int result = player_.FinishOpen();
    if (result == 0) return;  // given up, or a later open still under way
    if (result < 0) {
        mmoLog_->appendPlainText(QString::fromStdString(player_.LastErrorMessage()));
        stopped_ = true;
        SetPreviewButtons(true, false, false, false);
        return;
    }
    trcPreview_->setEnabled(true);
    SetPreviewButtons(false, true, true, true);
}

void TfrmMain::Pause() {
    if (paused_) return;
    player_.Pause();
    paused_ = true;
    stopped_ = false;
    SetPreviewButtons(true, false, true, true);
}

void TfrmMain::Stop() {
    if (stopped_) return;
    player_.Stop(true);
    trcPreview_->setValue(0);
    trcPreview_->setEnabled(false);
    stopped_ = true;
    paused_ = false;
    SetPreviewButtons(true, false, false, false);
    lblTime_->setText("00:00:00");
    lblPTS_->setText("00:00:00");
    pan1_->Clear();
}

void TfrmMain::FileOpened(int64_t durationUs, int width, int height) {
    const std::string info = player_.Probe().InfoText();
    if (!info.empty()) mmoLog_->appendPlainText(QString::fromStdString(info));
    mmoLog_->appendPlainText(QString::asprintf("duration: %f, frame size: %dx%d", durationUs / 1e6, width, height));
    durationUs_ = durationUs;
    lblPTS_->setText(DurationText(durationUs));
    trcPreview_->ResetToWidth(durationUs > 0);
}

void TfrmMain::PositionChanged(int64_t positionUs) {
    if (stopped_) return;
    lblTime_->setText(QString::fromStdString(MediaTimeText(positionUs)));
    // The thumb shows where the clock is, except while the user holds it to seek.
    if (durationUs_ > 0 && !trcPreview_->Held()) {
        const int64_t at = std::clamp<int64_t>(positionUs, 0, durationUs_);
        trcPreview_->setValue(static_cast<int>(at * trcPreview_->maximum() / durationUs_));
    }
}

void TfrmMain::EndOfFile() {
    if (stopped_) return;
    player_.Seek(0, false, 0);
    player_.Pause();
    paused_ = false;
    stopped_ = true;
    SetPreviewButtons(true, false, false, false);
    trcPreview_->setValue(0);
    trcPreview_->setEnabled(false);
    lblTime_->setText("00:00:00");
    lblPTS_->setText("00:00:00");
}

void TfrmMain::Snapshot() {
    const TBitmap24 frame = player_.CurrentFrame();
    const auto open = services_.openFolder ? services_.openFolder
                                           : std::function<void(const std::string&)>(OpenFolderInBrowser);
    const std::vector<std::string> written = TakeSnapshot(frame, pan1_->width(), pan1_->height(), settings_, *prompt_, open);
    // Which files and where: the folder may open behind this window, or not at all.
    if (!written.empty()) statusBar()->showMessage(SnapshotSavedText(written), 10000);
}
