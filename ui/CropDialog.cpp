// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CropDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/JobList.h"
#include "app/JobRecord.h"
#include "app/TrimCrop.h"
#include "probe/BlackBars.h"
#include "ui/GuiUserPrompt.h"
#include "widgets/RectTracker.h"
#include "widgets/SeekBar.h"

// The visible preview: light blue, with the newest picture fitted into it.
class CropPreview : public QWidget {
public:
    // WA_OpaquePaintEvent is set because paintEvent fills the whole rectangle itself before
    // drawing the picture.
    CropPreview() {
        setObjectName("imgPreview");
        setAccessibleName(QCoreApplication::translate("TfrmCrop", "Preview"));
        setFixedSize(TfrmCrop::kPreviewWidth, TfrmCrop::kPreviewHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Takes the image by value and moves it in, then schedules a repaint. The image is read only
    // on the GUI thread, through TimerTick.
    void SetImage(QImage image) {
        image_ = std::move(image);
        update();
    }
    const QImage& Image() const { return image_; }

protected:
    // The background is always painted. The image is drawn only into the rectangle FitFrame
    // returns, so when that rectangle is empty only the light blue fill shows.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(166, 203, 240));
        const TFitRect r = FitFrame(image_.width(), image_.height(), width(), height());
        if (!r.Empty()) p.drawImage(QRect(r.left, r.top, r.width, r.height), image_);
    }

private:
    QImage image_;
};

namespace {

// Room around the preview inside the band's parent, so the band's edge tests see the picture
// area away from the parent's own edges.
constexpr int kStageMargin = 10;

// A spin edit that only steps: its arrows and the Up/Down keys, no typing.
class ArrowSpinBox : public QSpinBox {
public:
    ArrowSpinBox() {
        setRange(-9999, 9999);  // no bounds of its own: the dialog's rules keep the margins
        setMinimumWidth(64);
    }

protected:
    // Only the four stepping keys reach QSpinBox. Every other key, digits included, is ignored so
    // it travels on to the parent instead of editing the value.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: QSpinBox::keyPressEvent(event); break;
            default: event->ignore(); break;
        }
    }
};

}  // namespace

TfrmCrop::TfrmCrop(TlvFilesRecord& job, QWidget* parent) : TPreviewDialog(parent), job_(job) {
    setObjectName("frmCrop");
    setWindowTitle(tr("Crop"));
    auto* root = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Source File:")));
    lblSourceName_ = new QLabel;
    lblSourceName_->setObjectName("lblSourceName");
    lblSourceName_->setAccessibleName(tr("Source File"));
    nameRow->addWidget(lblSourceName_, 1);
    root->addLayout(nameRow);

    auto* stage = new QWidget;
    stage->setObjectName("stage");
    // The stage is the preview plus kStageMargin on every side. The band is its child, so band and
    // area coordinates are stage coordinates.
    stage->setFixedSize(kPreviewWidth + 2 * kStageMargin, kPreviewHeight + 2 * kStageMargin);
    imgPreview_ = new CropPreview;
    imgPreview_->setParent(stage);
    imgPreview_->move(kStageMargin, kStageMargin);
    // This first geometry is provisional; SetUpPictureArea places the band on the picture. raise()
    // keeps the band painted above the preview.
    band_ = new RectTracker(stage);
    band_->setGeometry(kStageMargin + 20, kStageMargin + 20, kPreviewWidth - 40, kPreviewHeight - 40);
    band_->raise();

    auto* pages = new QTabWidget;
    pages->setObjectName("PageControl1");
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* grpbxCrop = new QGroupBox(tr("Crop Size"));
    grpbxCrop->setObjectName("grpbxCrop");
    auto* grid = new QGridLayout(grpbxCrop);
    // The table's order sets the grid rows. spins_ is indexed by side, so reordering rows does not
    // change which spin belongs to which side.
    const struct {
        TSide side;
        const char* name;
        const char* caption;
    } spinDefs[] = {{sdUp, "spedUp", QT_TR_NOOP("Up")},
                    {sdLeft, "spedLeft", QT_TR_NOOP("Left")},
                    {sdDown, "spedDown", QT_TR_NOOP("Down")},
                    {sdRight, "spedRight", QT_TR_NOOP("Right")}};
    int row = 0;
    for (const auto& d : spinDefs) {
        auto* spin = new ArrowSpinBox;
        spin->setObjectName(d.name);
        spin->setAccessibleName(tr(d.caption));
        auto* caption = new QLabel(tr(d.caption));
        caption->setBuddy(spin);
        grid->addWidget(caption, row, 0);
        grid->addWidget(spin, row, 1);
        spins_[d.side] = spin;
        const TSide side = d.side;
        connect(spin, &QSpinBox::valueChanged, this, [this, side] { SpinChanged(side); });
        ++row;
    }
    auto* btnReset = Button("btnReset", tr("Reset"));
    grid->addWidget(btnReset, row, 1);
    btnDetect_ = Button("btnDetect", tr("Detect"));
    btnDetect_->setToolTip(tr("Find the black bars around the picture"));
    grid->addWidget(btnDetect_, row + 1, 1);
    // While Detect searches: a busy bar, and the button stops the search.
    detectBusy_ = new QProgressBar;
    detectBusy_->setObjectName("pbDetect");
    detectBusy_->setAccessibleName(tr("Detecting black bars"));
    // A 0..0 range makes QProgressBar an indefinite busy indicator.
    detectBusy_->setRange(0, 0);
    detectBusy_->setTextVisible(false);
    detectBusy_->setMaximumHeight(btnDetect_->sizeHint().height() / 2);
    QSizePolicy keep = detectBusy_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);  // the page does not jump when the bar shows
    detectBusy_->setSizePolicy(keep);
    detectBusy_->hide();
    grid->addWidget(detectBusy_, row + 2, 0, 1, 2);
    pageLayout->addWidget(grpbxCrop);
    pageLayout->addStretch();
    pages->addTab(page, tr("Crop"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(stage, 0, Qt::AlignTop);
    middle->addWidget(pages, 1);
    root->addLayout(middle);

    auto* times = new QHBoxLayout;
    lblPTS_ = new QLabel;
    lblPTS_->setObjectName("lblPTS");
    lblLength_ = new QLabel;
    lblLength_->setObjectName("lblLength");
    for (auto [caption, label] : {std::pair{tr("Time:"), lblPTS_}, std::pair{tr("Length:"), lblLength_}}) {
        auto* c = new QLabel(caption);
        c->setBuddy(label);
        label->setAccessibleName(QString(caption).remove(':'));
        label->setMinimumWidth(90);
        times->addWidget(c);
        times->addWidget(label);
    }
    times->addStretch();
    root->addLayout(times);

    trcPreview_ = new SeekBar;
    root->addLayout(PlayerRow(trcPreview_));
    root->addLayout(DialogButtons([this] { ResetClick(); }, [this] { OkClick(); }));

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer");
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TfrmCrop::TimerTick);
    connect(band_, &RectTracker::mousePressed, this, &TfrmCrop::BandMouseDown);
    connect(band_, &RectTracker::mouseMoved, this, &TfrmCrop::BandMouseMove);
    connect(btnReset, &QPushButton::clicked, this, &TfrmCrop::ResetClick);
    // One button both starts and stops the search, depending on whether detect_ is running.
    connect(btnDetect_, &QPushButton::clicked, this, [this] {
        if (detect_.Running()) StopDetecting();
        else DetectClick();
    });
    // The finder is kept in a member so DetectClick can copy it into the pool task.
    findBars_ = [](const std::string& file, const std::atomic<bool>& cancel) {
        return DetectBlackBars(file, 10, &cancel);
    };
    connect(imgbtnPlay_, &QToolButton::clicked, this, &TfrmCrop::PlayClick);
    connect(imgbtnpause_, &QToolButton::clicked, this, &TfrmCrop::PauseClick);
    connect(trcPreview_, &SeekBar::seekRequested, this, &TfrmCrop::SeekTo);
    WatchFrameStepKeys();
    // Never smaller than what the layout needs (the fixed preview included).
    root->setSizeConstraint(QLayout::SetMinimumSize);
    resize(sizeHint());
}

TfrmCrop::~TfrmCrop() { StopPlayer(true); }

// Spontaneous show events, such as a restore by the window system, do not reload the source or
// reset the crop.
void TfrmCrop::showEvent(QShowEvent* event) {
    TPreviewDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// stopped_ starts true so PictureHook drops frames until the source is open. If opening fails,
// both player buttons are disabled and the spins, band and area keep their earlier state.
void TfrmCrop::FormShow() {
    lblSourceName_->clear();
    lblPTS_->clear();
    lblLength_->clear();
    paused_ = true;
    stopped_ = true;
    imgPreview_->SetImage({});
    SetDecoration(job_);
    ConnectPlayer();
    if (!OpenSource(job_.SourceFile, nullptr)) {
        SetPlayButtons(false, false);
        return;
    }
    paused_ = false;
    stopped_ = false;
    SetPlayButtons(false, true);

    TAVProbe& probe = player_.Probe();
    // Without a video stream, the spins are zeroed with their signals blocked so SpinChanged does
    // not move the band, and then they are disabled.
    if (probe.VideoStreamCount() < 1) {
        band_->hide();
        band_->setEnabled(false);
        for (QSpinBox* s : spins_) {
            const QSignalBlocker block(s);
            s->setValue(0);
            s->setEnabled(false);
        }
    } else {
        const TVideoStreamInfo info = probe.VideoStreamInfo(probe.FirstVideoStream());
        sourceWidth_ = info.Width;
        sourceHeight_ = info.Height;
        // The frame size stored by FileOpened fixes the area first. This matters because SetSpin
        // goes through SpinChanged, which places the band relative to area_ and does nothing while
        // it is empty.
        SetUpPictureArea(frameWidth_, frameHeight_);
        SetSpin(sdUp, job_.CropViewTop);
        SetSpin(sdDown, job_.CropViewBottom);
        SetSpin(sdLeft, job_.CropViewLeft);
        SetSpin(sdRight, job_.CropViewRight);
    }
    lblSourceName_->setText(ShortSourceName(QString::fromStdString(job_.SourceFile)));
    // This overwrites the length text FileOpened set, using the probe's file duration.
    lblLength_->setText(QString::fromStdString(FormatSeconds(probe.FileStreamInfo().Duration)));
    timer_->start();
}

// The area is the fitted picture shrunk by one pixel on each side and shifted by the preview's
// place in the stage. Example: a fit of left 0, top 30, 320x180 with the preview at (10,10) gives
// an area of (11,41) and 318x178. A fit of 2 pixels or less returns early and leaves the previous
// area and band as they were.
void TfrmCrop::SetUpPictureArea(int frameWidth, int frameHeight) {
    const TFitRect fit = FitFrame(frameWidth, frameHeight, kPreviewWidth, kPreviewHeight);
    if (fit.width <= 2 || fit.height <= 2) return;  // no picture: no area, nothing to store
    area_ = QRect(imgPreview_->x() + fit.left + 1, imgPreview_->y() + fit.top + 1, fit.width - 2, fit.height - 2);
    band_->setGeometry(area_);
    origin_ = area_.topLeft();
    for (int& r : remembered_) r = 0;
}

void TfrmCrop::FileOpened(int64_t durationUs, int frameWidth, int frameHeight, int&, int&) {
    duration_ = durationUs;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    lblLength_->setText(QString::fromStdString(FormatTimeHMS(durationUs)));
    lblPTS_->setText("0.0");
    trcPreview_->setTickInterval(5);
    trcPreview_->ResetToWidth(durationUs > 0);
}

void TfrmCrop::PositionChanged(int64_t positionUs) {
    lblPTS_->setText(QString::fromStdString(FormatTimeHMS(positionUs)));
}

// At the end of the file, stopped_ makes PictureHook drop frames and the player rests at 0.
// paused_ stays false there, so PlayClick reopens the source rather than resuming.
void TfrmCrop::StateChanged(TPlayState state) {
    if (state == psPause) {
        paused_ = true;
        stopped_ = false;
        SetPlayButtons(true, false);
    } else if (state == psEnd) {
        SetPlayButtons(true, false);
        stopped_ = true;
        player_.Seek(0, false, 0);
        player_.Pause();
    }
}

// This runs on the player's side, and copy_ is shared with TimerTick under copyMutex_. The picture
// is decorated first, then deep-copied, because a QImage built on foreign bits does not own them.
// The copy is made before the lock is taken, which keeps the locked section short.
void TfrmCrop::PictureHook(const TBitmapView& frame, int64_t) {
    // Paused pictures are decorated too: a seek or a step while paused shows its picture.
    if (stopped_) return;
    Decorate(frame);
    QImage copy = QImage(frame.bits, frame.width, frame.height, frame.stride, QImage::Format_BGR888).copy();
    std::lock_guard lock(copyMutex_);
    copy_ = std::move(copy);
    copyFresh_ = true;
}

// Every 100 ms only the newest fresh copy is shown; pictures replaced in between are never
// painted.
void TfrmCrop::TimerTick() {
    QImage image;
    {
        std::lock_guard lock(copyMutex_);
        if (!copyFresh_) return;
        image = copy_;
        copyFresh_ = false;
    }
    imgPreview_->SetImage(std::move(image));
}

// Remembers where the band was when the press began. BandMouseMove falls back to that point when
// the band runs past the right or bottom of the area.
void TfrmCrop::BandMouseDown() {
    origin_ = band_->pos();
    band_->update();
}

// Corrects the band after the tracker has moved or resized it. The band is kept inside the area,
// so it never goes below its minimum size, and the four margins are written back into the spins
// with their signals blocked. dragging_ keeps SpinChanged out meanwhile.
void TfrmCrop::BandMouseMove(const QPoint& pos) {
    if (area_.isEmpty()) return;
    dragging_ = true;
    const int AL = area_.left(), AT = area_.top(), AW = area_.width(), AH = area_.height();
    int L = band_->x(), T = band_->y(), W = band_->width(), H = band_->height();
    // The band's rectangle inset 2 pixels, in the parent's coordinates, as it stands now.
    const auto innerRight = [&] { return L + W - 2; };
    const auto innerBottom = [&] { return T + H - 2; };
    // Example: with AL = 11 and the band at L = 10, 12 < 14, so the left edge snaps to the area
    // plus the current Left margin. The top snaps to the area's top itself.
    if (L + 2 < AL + 3) L = AL + spins_[sdLeft]->value();
    if (T + 2 < AT + 3) T = AT;
    // The first tests compare a position with the area's size itself; with the area inside the
    // parent they hold, and the pointer decides.
    if (innerRight() > AW && pos.x() >= AW - (L - AL)) {
        W = AW - (L - AL) - spins_[sdRight]->value();
        if (W > AW) W = AW - (L - AL);
    }
    if (innerBottom() > AH && pos.y() >= AH - (T - AT)) {
        H = AH - (T - AT);
        if (H > AH) H = AH - (T - AT);
    }
    const bool pastRight = innerRight() - AL > AW, pastBottom = innerBottom() - AT > AH;
    if (pastRight && pastBottom) {
        T = origin_.y();
        L = origin_.x();
        W = AW - (L - AL);
        H = AH - (T - AT);
    } else {
        if (pastRight) {
            L = origin_.x();
            W = AW - (L - AL);
        }
        if (pastBottom) {
            T = origin_.y();
            H = AH - (T - AT);
        }
    }
    // The band keeps its minimum size whatever the rules ask, and stays on the picture.
    W = std::max(W, +RectTracker::kMinSize);
    H = std::max(H, +RectTracker::kMinSize);
    L = std::min(L, AL + AW - W);
    T = std::min(T, AT + AH - H);
    band_->setGeometry(L, T, W, H);
    // The margins are stored by side number, so this array's order has to match the TSide values
    // that index spins_. Example: area (11,41) 318x178 and band (21,51) 200x100 give Up 10, Down
    // 68, Left 10, Right 108.
    const int margins[4] = {T - AT, AH - H - (T - AT), L - AL, AW - W - (L - AL)};
    for (int side = 0; side < 4; ++side) {
        // Negative margins are stored as 0.
        const int m = std::max(0, margins[side]);
        const QSignalBlocker block(spins_[side]);
        spins_[side]->setValue(m);
        remembered_[side] = m;
    }
    dragging_ = false;
}

void TfrmCrop::SetSpin(TSide side, int value) { spins_[side]->setValue(value); }

// Ignored during a drag and when there is no area. A band already at kMinSize along this axis
// cannot shrink further, so a margin that grows or stays is set back to the remembered value.
void TfrmCrop::SpinChanged(TSide side) {
    if (dragging_ || area_.isEmpty()) return;
    QSpinBox* spin = spins_[side];
    const bool vertical = side == sdUp || side == sdDown;
    const int bandSize = vertical ? band_->height() : band_->width();
    if (bandSize == RectTracker::kMinSize && spin->value() >= remembered_[side]) {
        const QSignalBlocker block(spin);
        spin->setValue(remembered_[side]);
        return;
    }
    if (spin->value() < 0) {
        const QSignalBlocker block(spin);
        spin->setValue(0);
    }
    // Only the axis of the changed side is rebuilt, from both of its spins. Example: an area
    // height of 178 with Up 10 and Down 20 puts the top at area top + 10 with a height of 148.
    // origin_ follows the new top-left.
    QRect g = band_->geometry();
    if (vertical) {
        const int up = spins_[sdUp]->value(), down = spins_[sdDown]->value();
        g.moveTop(area_.top() + up);
        g.setHeight(std::max(area_.height() - up - down, RectTracker::kMinSize));
        remembered_[sdUp] = up;
        remembered_[sdDown] = down;
        origin_.setY(area_.top() + up);
    } else {
        const int left = spins_[sdLeft]->value(), right = spins_[sdRight]->value();
        g.moveLeft(area_.left() + left);
        g.setWidth(std::max(area_.width() - left - right, RectTracker::kMinSize));
        remembered_[sdLeft] = left;
        remembered_[sdRight] = right;
        origin_.setX(area_.left() + left);
    }
    band_->setGeometry(g);
}

// Each SetSpin goes through SpinChanged. Setting the band to the whole area afterwards covers the
// case where no signal fired because the spins already read 0.
void TfrmCrop::ResetClick() {
    for (TSide side : {sdUp, sdDown, sdLeft, sdRight}) SetSpin(side, 0);
    if (!area_.isEmpty()) band_->setGeometry(area_);
}

// Needs an area and the source size to turn the found bars into view margins. The task captures
// copies of the finder and the path, so it reads no dialog member while it runs.
void TfrmCrop::DetectClick() {
    if (area_.isEmpty() || sourceWidth_ <= 0 || sourceHeight_ <= 0 || !findBars_) return;
    // The search decodes pictures across the file: seconds for a large one. It runs on a pool
    // thread; the dialog stays usable and the button stops it.
    ShowDetecting(true);
    detect_.Start(
        this, [finder = findBars_, file = job_.SourceFile](const std::atomic<bool>& cancel) { return finder(file, cancel); },
        [this](TBlackBarsResult found) { DetectFinished(found); });
}

// The button and cursor are restored at once. A cancelled result that still arrives is dropped by
// DetectFinished.
void TfrmCrop::StopDetecting() {
    detect_.Cancel();
    ShowDetecting(false);
}

void TfrmCrop::ShowDetecting(bool busy) {
    btnDetect_->setText(busy ? tr("Stop") : tr("Detect"));
    btnDetect_->setAccessibleName(busy ? tr("Stop detecting") : tr("Detect"));
    btnDetect_->setToolTip(busy ? tr("Stop looking for the black bars") : tr("Find the black bars around the picture"));
    detectBusy_->setVisible(busy);
    if (busy) setCursor(Qt::BusyCursor);
    else unsetCursor();
}

// Each source margin is kept alongside its view margin, and SetSpin moves the band. OkClick later
// uses the kept source values when the spins still show exactly what was detected.
void TfrmCrop::DetectFinished(const TBlackBarsResult& found) {
    ShowDetecting(false);
    if (found.Cancelled) return;
    if (!found.Ok) {
        TGuiUserPrompt(this).ShowMessageBox(tr("Warning").toStdString(), found.Error);
        return;
    }
    const TBlackBars& b = found.Bars;
    const struct {
        TSide side;
        int source;
        int sourceSize, areaSize;
    } margins[] = {{sdUp, b.Top, sourceHeight_, area_.height()},
                   {sdDown, b.Bottom, sourceHeight_, area_.height()},
                   {sdLeft, b.Left, sourceWidth_, area_.width()},
                   {sdRight, b.Right, sourceWidth_, area_.width()}};
    for (const auto& m : margins) {
        detectedSource_[m.side] = m.source;
        detectedView_[m.side] = CropViewMargin(m.source, m.sourceSize, m.areaSize);
        SetSpin(m.side, detectedView_[m.side]);
    }
}

// There are three cases. A pause resumes, a stop reopens the source, and anything else only
// refreshes the buttons and flags. A failed reopen disables both buttons.
void TfrmCrop::PlayClick() {
    if (paused_) {
        player_.Resume();
    } else if (stopped_ && !OpenSource(job_.SourceFile, nullptr)) {
        SetPlayButtons(false, false);
        return;
    }
    paused_ = false;
    stopped_ = false;
    SetPlayButtons(false, true);
}

void TfrmCrop::PauseClick() {
    paused_ = true;
    player_.Pause();
    SetPlayButtons(true, false);
}

// The seek bar position is taken as a fraction of the duration. Example: 50 of 200 on a 20 s file
// seeks to 5 s. A result of 0 or less, such as position 0, is ignored.
void TfrmCrop::SeekTo(int position, int maximum) {
    if (maximum <= 0 || duration_ * position / maximum <= 0) return;
    player_.Seek(0, false, static_cast<int64_t>(static_cast<double>(position) / maximum * duration_));
}

// The spins are stored as view margins, and source margins are derived with CropSourceMargin. When
// all four match the detection, the detected source values replace the derived ones.
void TfrmCrop::OkClick() {
    // Without a picture area the source margins cannot be worked out: the job keeps its crop.
    if (!area_.isEmpty() && sourceWidth_ > 0 && sourceHeight_ > 0) {
        const int up = spins_[sdUp]->value(), down = spins_[sdDown]->value();
        const int left = spins_[sdLeft]->value(), right = spins_[sdRight]->value();
        job_.CropViewTop = up;
        job_.CropViewLeft = left;
        job_.CropViewBottom = down;
        job_.CropViewRight = right;
        job_.CropTop = CropSourceMargin(up, sourceHeight_, area_.height());
        job_.CropBottom = CropSourceMargin(down, sourceHeight_, area_.height());
        job_.CropLeft = CropSourceMargin(left, sourceWidth_, area_.width());
        job_.CropRight = CropSourceMargin(right, sourceWidth_, area_.width());
        const bool asDetected = up == detectedView_[sdUp] && down == detectedView_[sdDown] &&
                                left == detectedView_[sdLeft] && right == detectedView_[sdRight];
        if (asDetected) {
            job_.CropTop = detectedSource_[sdUp];
            job_.CropBottom = detectedSource_[sdDown];
            job_.CropLeft = detectedSource_[sdLeft];
            job_.CropRight = detectedSource_[sdRight];
        }
    }
    accept();
}

// The detection, the timer and the picture copies are shut down before the dialog closes, with
// stopped_ set ahead of StopPlayer so late frames are dropped. The shared copy is then released
// under its lock.
void TfrmCrop::done(int result) {
    if (detect_.Running()) StopDetecting();
    timer_->stop();
    stopped_ = true;
    StopPlayer(true);
    {
        std::lock_guard lock(copyMutex_);
        copy_ = QImage();
    }
    TPreviewDialog::done(result);
}

// Does nothing when no job is selected. Otherwise the dialog runs modally on the selected job's
// record.
void ShowCropDialog(QWidget* owner, TJobList& jobs) {
    TlvFilesRecord* job = jobs.SelectedRecord();
    if (!job) return;
    TfrmCrop dialog(*job, owner);
    dialog.exec();
}
