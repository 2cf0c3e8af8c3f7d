// SPDX-License-Identifier: GPL-3.0-or-later
// The effect dialog's preview: its player, the live decoration of every shown picture, and the
// paused picture decorated anew when a control moves.
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <stdexcept>

#include "app/GlobalUnit.h"
#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "ui/EffectDialog.h"
#include "widgets/GuiPost.h"
#include "widgets/SeekBar.h"
#include "widgets/StillVideoPanel.h"

namespace {

// The decoration failed: the picture shows as decoded, and the reason goes to the log as the
// player logs a hook's failure.
constexpr const char* kHookErrorPrefix = "Error occurs OnHook: ";

void CopyPixels(const TBitmapView& from, const TBitmapView& to) {
    const size_t bytes = static_cast<size_t>(from.width) * 3;
    for (int y = 0; y < from.height; ++y) std::memcpy(to.Row(y), from.Row(y), bytes);
}

TBitmapView ViewOf(QImage& image) {
    return {image.width(), image.height(), static_cast<int>(image.bytesPerLine()), image.bits()};
}

}  // namespace

void TfrmWaterMark::ConnectPlayer() {
    // Positions and states come from the player's event thread; they are handed over as values.
    player_.SetTriggerEventInMainThread(false);
    QPointer<TfrmWaterMark> self(this);
    player_.SetOnFileOpen([this](TFFBaseComponent*, int64_t durationUs, int, int, int& screenWidth,
                                 int& screenHeight) {
        imgPreview_->ClientSize(screenWidth, screenHeight);
        FileOpened(durationUs);
    });
    player_.SetOnPosition([self](TFFBaseComponent*, int64_t us) {
        guipost::Post(self, [self, us] { if (self) self->PositionChanged(us); });
    });
    player_.SetOnState([self](TFFBaseComponent*, TPlayState state) {
        if (state != psEnd) return;
        guipost::Post(self, [self] { if (self) self->EndOfFile(); });
    });
    player_.SetOnHook([this](TFFBaseComponent*, const TBitmapView& frame, int64_t ptsUs) { PreviewHook(frame, ptsUs); });
    connect(spdBtnPlay_, &QToolButton::clicked, this, &TfrmWaterMark::PlayClicked);
    connect(spdBtnPause_, &QToolButton::clicked, this, &TfrmWaterMark::PauseClicked);
    connect(trcPreview_, &SeekBar::seekRequested, this, &TfrmWaterMark::Seek);
    imgPreview_->installEventFilter(this);
}

void TfrmWaterMark::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Opened once the window has its size, so that the player fits the pictures to the panel.
    QMetaObject::invokeMethod(this, &TfrmWaterMark::OpenPreview, Qt::QueuedConnection);
}

bool TfrmWaterMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgPreview_ && event->type() == QEvent::Resize) {
        int w = 0, h = 0;
        imgPreview_->ClientSize(w, h);
        player_.Resize(w, h);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWaterMark::OpenPreview() {
    // Without the player's libraries or with a file it cannot open, the preview stays black and
    // everything else still works.
    const std::string folder = services_.programFolder.empty() ? ProgramFolder() : services_.programFolder;
    if (!player_.LibrariesLoaded() && !player_.LoadLibraries(folder + "LibAV")) return;
    if (!player_.Open(job_.SourceFile, imgPreview_)) return;
    paused_ = false;
    spdBtnPlay_->setEnabled(false);
    spdBtnPause_->setEnabled(true);
}

void TfrmWaterMark::FileOpened(int64_t durationUs) {
    player_.SetHook(true);
    durationUs_ = durationUs;
    lblLength_->setText(tr("Duration:") + QStringLiteral("    ") + QString::fromStdString(MediaTimeText(durationUs)));
    lblPTS_->setText(QStringLiteral("0.0"));
    trcPreview_->ResetToWidth(durationUs > 0);
    trcPreview_->setEnabled(durationUs > 0);
}

void TfrmWaterMark::PositionChanged(int64_t positionUs) {
    lblPTS_->setText(tr("Time:") + QStringLiteral("    ") + QString::fromStdString(MediaTimeText(positionUs)));
}

void TfrmWaterMark::EndOfFile() {
    trcPreview_->setValue(0);
    trcPreview_->setEnabled(false);
    player_.Seek(4, false, 0);
    player_.Pause();
    paused_ = true;
    spdBtnPlay_->setEnabled(true);
    spdBtnPause_->setEnabled(false);
}

void TfrmWaterMark::PlayClicked() {
    player_.Resume();
    paused_ = false;
    spdBtnPlay_->setEnabled(false);
    spdBtnPause_->setEnabled(true);
    trcPreview_->setEnabled(durationUs_ > 0);
}

void TfrmWaterMark::PauseClicked() {
    player_.Pause();
    paused_ = true;
    spdBtnPause_->setEnabled(false);
    spdBtnPlay_->setEnabled(true);
}

void TfrmWaterMark::Seek(int position, int maximum) {
    if (maximum <= 0 || durationUs_ <= 0) return;
    player_.Seek(0, false, static_cast<int64_t>(static_cast<double>(position) / maximum * durationUs_));
}

void TfrmWaterMark::done(int result) {
    player_.SetHook(false);
    player_.Stop(true);
    QDialog::done(result);
}

int64_t TfrmWaterMark::HookedPictures() const {
    std::lock_guard lock(previewMutex_);
    return hooked_;
}

// ---- the live decoration ----

void TfrmWaterMark::LiveChanged() {
    if (loading_) return;
    {
        const TLiveValues values = ReadControls();
        std::lock_guard lock(liveMutex_);
        live_ = values;
    }
    if (paused_) redecorate_->start();
}

void TfrmWaterMark::PreviewHook(const TBitmapView& frame, int64_t ptsUs) {
    std::lock_guard lock(previewMutex_);
    ++hooked_;
    // Kept undecorated, so that a paused picture can be decorated anew without decoding it again.
    TKeptPicture& keep = kept_[keptNext_];
    keptNext_ = (keptNext_ + 1) % kept_.size();
    keep.bitmap.Resize(frame.width, frame.height);
    CopyPixels(frame, keep.bitmap.View());
    keep.ptsUs = ptsUs;
    const TDecorateResult result = DecorateLive(frame);
    // The player logs it and shows the picture as decoded.
    if (!result.Ok()) throw std::runtime_error(result.errorText);
}

void TfrmWaterMark::RedecoratePaused() {
    if (!paused_) return;
    // The decoder runs ahead of the screen: decorate the kept picture that is on show.
    const int64_t onScreen = imgPreview_->ShownPtsUs();
    QImage still;
    int64_t ptsUs = -1;
    TDecorateResult result;
    {
        std::lock_guard lock(previewMutex_);
        TKeptPicture* source = nullptr;
        for (TKeptPicture& k : kept_)
            if (k.ptsUs == onScreen && k.bitmap.Width() > 0) source = &k;
        if (!source) return;
        TBitmap24& raw = source->bitmap;
        still = QImage(raw.Width(), raw.Height(), QImage::Format_BGR888);
        CopyPixels(raw.View(), ViewOf(still));
        result = DecorateLive(ViewOf(still));
        if (!result.Ok()) CopyPixels(raw.View(), ViewOf(still));
        ptsUs = source->ptsUs;
    }
    if (!result.Ok()) TFFLogger::Instance().Log(&player_, llError, kHookErrorPrefix + result.errorText);
    imgPreview_->ShowStill(still, ptsUs);
}

TDecorateResult TfrmWaterMark::DecorateLive(const TBitmapView& frame) {
    PictureSettings settings;
    {
        std::lock_guard lock(liveMutex_);
        settings = live_.picture;
        // Percent of the picture's size, truncated; the stored positions are the last ones computed.
        const int64_t w = frame.width, h = frame.height;
        if (!settings.WaterText.empty())
            textPosition_ = {static_cast<int>(w * live_.textHorizPct / 100), static_cast<int>(h * live_.textVertPct / 100)};
        imagePosition_ = {static_cast<int>(w * live_.imageHorizPct / 100), static_cast<int>(h * live_.imageVertPct / 100)};
        settings.TextX = textPosition_.x;
        settings.TextY = textPosition_.y;
        settings.ImageX = imagePosition_.x;
        settings.ImageY = imagePosition_.y;
    }
    const TDecorateResult result = decorator_.Decorate(frame, settings);
    if (result.Ok()) OutlineCrop(frame);
    return result;
}

void TfrmWaterMark::OutlineCrop(const TBitmapView& frame) const {
    QImage surface(frame.bits, frame.width, frame.height, frame.stride, QImage::Format_BGR888);
    QPainter painter(&surface);
    painter.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(cropLeft_ + 1, cropTop_ + 1),
                           QPoint(frame.width - cropRight_ - 2, frame.height - cropBottom_ - 2)));
}
