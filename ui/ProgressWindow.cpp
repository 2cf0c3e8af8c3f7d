// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgressWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/BatchControl.h"
#include "app/BatchEstimate.h"
#include "app/GlobalUnit.h"
#include "app/Snapshot.h"
#include "ui/GuiUserPrompt.h"

// The result is the part of the image area where the bitmap is drawn with its aspect kept.
// Example: a 1920×1080 bitmap in 320×240 gives a=6 and b=4.5, so margin=(240−180)/2=30 and the
// rect is (0,30,320,180). Any size of zero or less gives an empty rect.
QRect LetterboxRect(int bitmapWidth, int bitmapHeight, int imageWidth, int imageHeight) {
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return {};
    const double a = static_cast<double>(bitmapWidth) / imageWidth;
    const double b = static_cast<double>(bitmapHeight) / imageHeight;
    // nearbyint rounds halves to even in the default rounding mode.
    if (a >= b) {
        const int margin = static_cast<int>(std::nearbyint((imageHeight - bitmapHeight / a) / 2));
        return QRect(0, margin, imageWidth, imageHeight - 2 * margin);
    }
    // Here the bitmap is relatively taller than the area, so the margins go left and right.
    const int margin = static_cast<int>(std::nearbyint((imageWidth - bitmapWidth / b) / 2));
    return QRect(margin, 0, imageWidth - 2 * margin, imageHeight);
}

// imgPreview: paints the window's picture and reports double clicks.
class TfrmProgress::TPictureView : public QWidget {
public:
    explicit TPictureView(TfrmProgress& owner) : owner_(owner) {
        setObjectName("imgPreview");
        setAccessibleName(QCoreApplication::translate("TfrmProgress", "Preview"));
        // The view has the same fixed size as picture_, which its opaque paint covers completely.
        setFixedSize(kPictureWidth, kPictureHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, owner_.picture_); }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) Q_EMIT owner_.pictureDoubleClicked();
    }

private:
    TfrmProgress& owner_;
};

namespace {

// A screen reader says a label's name, which is its text unless one is set: the value keeps its
// text as the name, and what it is goes to the description (its caption is also its buddy).
QLabel* ValueLabel(const char* name, const QString& description) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setAccessibleDescription(description);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* Button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // The accessible name drops the '&' mnemonic marker; autoDefault stays off, so Enter does not
    // land on these buttons.
    b->setAccessibleName(QString(caption).remove('&'));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmProgress::TfrmProgress(TAppSettings& settings, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      prompt_(prompt),
      picture_(kPictureWidth, kPictureHeight, QImage::Format_RGB888) {
    setObjectName("frmProgress");
    setWindowTitle(tr("Converting"));
    setWindowModality(Qt::ApplicationModal);
    picture_.fill(Background());

    imgPreview_ = new TPictureView(*this);
    imgPreview_->setToolTip(tr("Double-click to watch the frames at their own size"));
    lblTime_ = ValueLabel("lblTime", tr("Current Time"));
    lblLength_ = ValueLabel("lblLength", tr("Length"));
    lblSize_ = ValueLabel("lblSize", tr("File Size"));
    lblProgress_ = ValueLabel("lblProgress", tr("Progress"));
    lblOutput_ = ValueLabel("lblOutput", tr("File"));
    // This is the starting width; ShowFile only ever widens the label from here.
    lblOutput_->setMinimumWidth(283);
    lblBatch_ = ValueLabel("lblBatch", tr("Jobs"));
    lblTimeLeft_ = ValueLabel("lblTimeLeft", tr("Time left"));
    lblRunning_ = ValueLabel("lblRunning", tr("Converting now"));
    // lblRunning_ is hidden until ShowRunning is given more than one line.
    lblRunning_->hide();
    progbarFile_ = new QProgressBar;
    progbarFile_->setObjectName("progbarFile");
    progbarFile_->setAccessibleName(tr("File progress"));
    progbarFile_->setRange(0, 100);
    progbarFile_->setTextVisible(true);
    ckShutDown_ = new QCheckBox(tr("Shut down computer after conversion"));
    ckShutDown_->setObjectName("ckShutDown");
    ckShutDown_->setAccessibleName(ckShutDown_->text());
    ckOpen_ = new QCheckBox(tr("Open the output folder after conversion"));
    ckOpen_->setObjectName("ckOpen");
    ckOpen_->setAccessibleName(ckOpen_->text());
    imgbtnSnap_ = new QToolButton;
    imgbtnSnap_->setObjectName("imgbtnSnap");
    imgbtnSnap_->setToolTip(tr("Save snapshot picture"));
    imgbtnSnap_->setAccessibleName(tr("Save snapshot picture"));
    imgbtnSnap_->setIcon(QIcon::fromTheme("camera-photo", style()->standardIcon(QStyle::SP_DialogSaveButton)));
    imgbtnSnap_->setIconSize(QSize(24, 24));
    imgbtnSnap_->setAutoRaise(true);
    imgbtnSnap_->setFocusPolicy(Qt::StrongFocus);
    btnPause_ = Button("btnPause", tr("&Pause"));
    btnResume_ = Button("btnResume", tr("&Resume"));
    btnCancel_ = Button("btnCancel", tr("&Cancel"));

    auto* labels = new QGridLayout;
    labels->setHorizontalSpacing(12);
    labels->setVerticalSpacing(4);
    const auto caption = [](const QString& text, QLabel* value) {
        auto* l = new QLabel(text);
        // The caption is the value's buddy, so a screen reader can pair the caption with its
        // value.
        l->setBuddy(value);
        return l;
    };
    labels->addWidget(caption(tr("Current Time:"), lblTime_), 0, 0);
    labels->addWidget(lblTime_, 0, 1);
    labels->addWidget(caption(tr("Length:"), lblLength_), 0, 2);
    labels->addWidget(lblLength_, 0, 3);
    labels->addWidget(caption(tr("File Size:"), lblSize_), 1, 0);
    labels->addWidget(lblSize_, 1, 1);
    labels->addWidget(caption(tr("Progress:"), lblProgress_), 1, 2);
    labels->addWidget(lblProgress_, 1, 3);
    labels->addWidget(caption(tr("File:"), lblOutput_), 2, 0);
    labels->addWidget(lblOutput_, 2, 1, 1, 3);
    labels->addWidget(progbarFile_, 3, 0, 1, 4);
    labels->addWidget(caption(tr("Jobs:"), lblBatch_), 4, 0);
    labels->addWidget(lblBatch_, 4, 1);
    labels->addWidget(caption(tr("Time left:"), lblTimeLeft_), 4, 2);
    labels->addWidget(lblTimeLeft_, 4, 3);
    labels->setColumnStretch(1, 1);
    labels->setColumnStretch(3, 1);

    lblSnapshot_ = new QLabel;
    lblSnapshot_->setObjectName("lblSnapshot");
    lblSnapshot_->setAccessibleDescription(tr("Snapshot"));
    lblSnapshot_->setWordWrap(true);
    // The snapshot message clears 10 seconds after the last snapshot, because each snapshot
    // restarts the timer.
    snapshotShown_ = new QTimer(this);
    snapshotShown_->setSingleShot(true);
    snapshotShown_->setInterval(10000);
    connect(snapshotShown_, &QTimer::timeout, lblSnapshot_, &QLabel::clear);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(imgbtnSnap_);
    buttons->addWidget(lblSnapshot_, 1);
    buttons->addStretch();
    buttons->addWidget(btnPause_);
    buttons->addWidget(btnResume_);
    buttons->addWidget(btnCancel_);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    v->addWidget(imgPreview_, 0, Qt::AlignHCenter);
    v->addLayout(labels);
    v->addWidget(lblRunning_);
    v->addWidget(ckShutDown_);
    v->addWidget(ckOpen_);
    v->addStretch();
    v->addLayout(buttons);

    // Every 100 ms the preview is repainted, but PaintPicture does work only when fresh_ marks a
    // new frame.
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, &TfrmProgress::PaintPicture);
    connect(btnPause_, &QPushButton::clicked, this, &TfrmProgress::pauseClicked);
    connect(btnResume_, &QPushButton::clicked, this, &TfrmProgress::resumeClicked);
    // Cancel goes through reject, which emits cancelRequested before closing.
    connect(btnCancel_, &QPushButton::clicked, this, &TfrmProgress::reject);
    // Exceptions from writing a snapshot are shown to the user instead of leaving the slot.
    connect(imgbtnSnap_, &QToolButton::clicked, this, [this] {
        try {
            Snapshot();
        } catch (...) {
            ShowApplicationException(std::current_exception(), &prompt_);
        }
    });
}

void TfrmProgress::showEvent(QShowEvent* event) {
    // The state is reset before the base show, so the window never appears with a previous batch's
    // values.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmProgress::FormShow() {
    resize(QSize(420, 460).expandedTo(minimumSizeHint()));
    for (QLabel* l : {lblTime_, lblLength_, lblSize_, lblProgress_, lblOutput_, lblBatch_, lblTimeLeft_}) l->clear();
    ShowRunning({});
    // The open-folder box is checked again at every showing; the shut-down box keeps its last
    // state.
    ckOpen_->setChecked(true);
    SetPaused(false);
    picture_.fill(Background());
    imgPreview_->update();
    // With fresh_ false, an old frame is not painted until a new one arrives; the cancel and close
    // flags allow Escape and Cancel again.
    fresh_ = cancelled_ = closingAtEnd_ = false;
    timeLeft_.Reset();
    clock_.start();
    timer1_->start();
    progbarFile_->setRange(0, 100);
    progbarFile_->setValue(0);
    preparing_ = false;
}

void TfrmProgress::ShowPreparing(const QString& source) {
    preparing_ = true;
    // A range of 0 to 0 turns the bar into a busy indicator. Pause and Resume stay disabled until
    // EndPreparing.
    progbarFile_->setRange(0, 0);
    ShowFile(source);
    lblTimeLeft_->setText(tr("preparing"));
    btnPause_->setEnabled(false);
    btnResume_->setEnabled(false);
}

void TfrmProgress::EndPreparing() {
    // This does nothing unless ShowPreparing ran, so a batch with no preparing step keeps its
    // progress and file text.
    if (!preparing_) return;
    progbarFile_->setRange(0, 100);
    progbarFile_->setValue(0);
    lblOutput_->clear();
    SetPaused(false);
    preparing_ = false;
}

void TfrmProgress::PaintPicture() {
    if (!fresh_ || !bitmap_ || bitmap_->Width() <= 0 || bitmap_->Height() <= 0) return;
    fresh_ = false;
    const QImage frame(bitmap_->Bits(), bitmap_->Width(), bitmap_->Height(), bitmap_->Stride(),
                       QImage::Format_BGR888);
    // Filling with the background first paints the letterbox bars that LetterboxRect leaves
    // outside the frame.
    picture_.fill(Background());
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(LetterboxRect(frame.width(), frame.height(), kPictureWidth, kPictureHeight), frame);
    painter.end();
    imgPreview_->update();
}

void TfrmProgress::ShowProgress(const TProgressTexts& texts) {
    lblTime_->setText(QString::fromStdString(texts.Time));
    lblLength_->setText(QString::fromStdString(texts.Length));
    lblSize_->setText(QString::fromStdString(texts.Size));
    lblProgress_->setText(QString::fromStdString(texts.Task));
    ShowFile(QString::fromStdString(texts.File));
}

void TfrmProgress::ShowFile(const QString& file) {
    lblOutput_->setText(file);
    // A 50-character name can be wider than the label's design width in DejaVu Sans: widen (never
    // narrow) the label, and with it the window, rather than clip the end of the name.
    lblOutput_->setMinimumWidth(std::max(lblOutput_->minimumWidth(), lblOutput_->sizeHint().width()));
}

void TfrmProgress::ShowRunning(const QStringList& lines) {
    lblRunning_->setText(lines.join('\n'));
    // A single line adds nothing to the file label, so the label shows only from two lines up.
    lblRunning_->setVisible(lines.size() > 1);
}

// Out-of-range values are pinned, for example 120 to 100 and −5 to 0.
void TfrmProgress::SetBar(int percent) { progbarFile_->setValue(std::clamp(percent, 0, 100)); }

// The shown time counts down from the last shown value. Example: 100 s shown at 0 s, then a call
// at 2 s predicts 98 s. An estimate of 105 s is within 98/5+10 = 29.6 s, so 98 s is kept. An
// estimate of 150 s gives 98+52/4 = 111 s. An estimate of 90 s gives 98−8/4 = 96 s.
int64_t TTimeLeftSmoother::Next(int64_t estimateUs, int64_t nowUs) {
    if (estimateUs < 0) {
        // A negative estimate means unknown, and the next known estimate is shown as it is.
        shownUs_ = -1;
        return -1;
    }
    if (shownUs_ < 0) {
        shownUs_ = estimateUs;
        lastUs_ = nowUs;
        return shownUs_;
    }
    // The prediction stops at zero, so an overrun batch is not shown as negative time.
    const int64_t predicted = std::max<int64_t>(0, shownUs_ - (nowUs - lastUs_));
    lastUs_ = nowUs;
    const int64_t difference = estimateUs - predicted;
    constexpr int64_t kNoiseUs = 10 * 1000000;
    if (difference > 0 && difference <= predicted / 5 + kNoiseUs) shownUs_ = predicted;
    else shownUs_ = predicted + difference / 4;
    return shownUs_;
}

void TfrmProgress::ShowBatch(int done, int failed, int left, int64_t remainingUs) {
    lblBatch_->setText(tr("%n done", nullptr, done) + ", " + tr("%n failed", nullptr, failed) + ", " +
                       tr("%n left", nullptr, left));
    // While paused, the smoother is not fed; the elapsed clock in nanoseconds is converted to
    // microseconds.
    if (!paused_) remainingUs = timeLeft_.Next(remainingUs, clock_.nsecsElapsed() / 1000);
    lblTimeLeft_->setText(paused_            ? tr("Paused")
                          : remainingUs < 0 ? tr("estimating")
                                            : QString::fromStdString(RemainingTimeText(remainingUs)));
}

void TfrmProgress::SetPaused(bool paused) {
    paused_ = paused;
    // Resetting on resume as well makes the first estimate afterwards be shown directly.
    timeLeft_.Reset();  // the pause is no time the batch worked
    btnPause_->setEnabled(!paused);
    btnResume_->setEnabled(paused);
    if (paused) lblTimeLeft_->setText(tr("Paused"));
}

bool TfrmProgress::OpenFolderChecked() const { return ckOpen_->isChecked(); }

bool TfrmProgress::ShutDownChecked() const { return ckShutDown_->isChecked(); }

void TfrmProgress::keyPressEvent(QKeyEvent* event) {
    // Escape asks only while neither a cancel nor the batch's end is already closing the window;
    // other keys keep the dialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !closingAtEnd_ && !cancelled_) {
        // No is the default: Escape and then Enter must not end a long batch.
        const std::string question = tr("Stop the conversion?").toStdString();
        // Only the GUI prompt accepts a default answer. Other prompts are asked with their plain
        // yes/no question.
        auto* gui = dynamic_cast<TGuiUserPrompt*>(&prompt_);
        if (gui ? gui->AskYesNo(kProductTitle, question, false) : prompt_.AskYesNo(kProductTitle, question)) reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmProgress::reject() {
    // Closing by any means but the batch's end stops the batch first.
    if (!closingAtEnd_ && !cancelled_) {
        cancelled_ = true;
        Q_EMIT cancelRequested();
    }
    timer1_->stop();
    QDialog::reject();
}

void TfrmProgress::CloseAtBatchEnd() {
    // closingAtEnd_ set here means the later close does not count as a cancel. done is skipped for
    // a window that is not shown.
    closingAtEnd_ = true;
    timer1_->stop();
    if (isVisible()) done(QDialog::Accepted);
}

void TfrmProgress::Snapshot() {
    if (!bitmap_ || bitmap_->Width() <= 0 || bitmap_->Height() <= 0) return;
    PaintPicture();  // the small picture is the newest frame as the window shows it
    const QImage shown = picture_.convertToFormat(QImage::Format_BGR888);
    TBitmap24 small(shown.width(), shown.height());
    // The copy goes row by row because the QImage's row length and small's stride can differ; each
    // row holds width × 3 bytes of BGR.
    for (int y = 0; y < shown.height(); ++y)
        std::copy_n(shown.constScanLine(y), shown.width() * 3, small.Bits() + static_cast<size_t>(y) * small.Stride());
    // Both the full-size bitmap and the small picture are passed along. An empty result means
    // nothing was written, and no message is shown.
    const std::vector<std::string> written = WriteSnapshot(*bitmap_, small, settings_, prompt_);
    if (written.empty()) return;
    lblSnapshot_->setText(SnapshotSavedText(written));
    snapshotShown_->start();
}

QString SnapshotSavedText(const std::vector<std::string>& written) {
    if (written.empty()) return {};
    QStringList names;
    for (const std::string& path : written) names << QFileInfo(QString::fromStdString(path)).fileName();
    // The folder is taken from the first path only. Example: {"/a/b/x.jpg", "/a/b/x_s.jpg"} gives
    // "Snapshot saved: x.jpg, x_s.jpg in /a/b".
    const QString folder = QFileInfo(QString::fromStdString(written.front())).absolutePath();
    return QCoreApplication::translate("TfrmProgress", "Snapshot saved: %1 in %2").arg(names.join(", "), folder);
}
