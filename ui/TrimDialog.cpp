// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrimDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/JobList.h"
#include "widgets/SelectionSeekBar.h"
#include "widgets/VideoPanel.h"

namespace {

// A read-only time field: the object name lets it be found by name, and the accessible name is
// what screen readers announce for it.
QLineEdit* TimeEdit(const QString& name, const QString& accessible) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAccessibleName(accessible);
    e->setMinimumWidth(110);
    return e;
}

// Times are kept in µs; every field and label of the dialog formats them through FormatTimeMicro.
QString TimeText(int64_t us) { return QString::fromStdString(FormatTimeMicro(us)); }

}  // namespace

// Builds the dialog from top to bottom: the source name, the fixed preview, the play time and
// length labels, the seek bar with the player buttons, the trim page, then the dialog buttons.
TfrmTrim::TfrmTrim(QWidget* parent) : TPreviewDialog(parent) {
    setObjectName("frmTrim");
    setWindowTitle(tr("Trim"));
    auto* root = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Source Name:")));
    lblSourceName_ = new QLabel;
    lblSourceName_->setObjectName("lblSourceName");
    lblSourceName_->setAccessibleName(tr("Source Name"));
    nameRow->addWidget(lblSourceName_, 1);
    root->addLayout(nameRow);

    imgPreview_ = new VideoPanel;
    imgPreview_->setObjectName("imgPreview");
    // The fixed size is what the minimum-size constraint set at the end of the constructor has to
    // honour.
    imgPreview_->setFixedSize(372, 260);
    QPalette black = imgPreview_->palette();
    black.setColor(QPalette::Mid, Qt::black);
    imgPreview_->setPalette(black);
    root->addWidget(imgPreview_, 0, Qt::AlignHCenter);

    auto* times = new QHBoxLayout;
    lblPTS_ = new QLabel(tr("Play Time"));
    lblPTS_->setObjectName("lblPTS");
    lblLength_ = new QLabel(tr("Length"));
    lblLength_->setObjectName("lblLength");
    times->addWidget(lblPTS_);
    times->addStretch();
    times->addWidget(lblLength_);
    root->addLayout(times);

    trcPreview_ = new SelectionSeekBar;
    root->addLayout(PlayerRow(trcPreview_));

    auto* pages = new QTabWidget;
    pages->setObjectName("PageControl1");
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    edtStart_ = TimeEdit("edtStart", tr("Set Start Time"));
    edtEnd_ = TimeEdit("edtEnd", tr("Set End Time"));
    edtTrimLength_ = TimeEdit("edtTrimLength", tr("Trim Length"));
    auto* btnOk1 = Button("btnOk1", tr("&Ok"));
    btnOk1->setAccessibleName(tr("Set the start"));
    // Alt+O takes the start, Alt+K the end: two buttons of one caption need letters of their own.
    auto* btnOk2 = Button("btnOk2", tr("O&k"));
    btnOk2->setAccessibleName(tr("Set the end"));
    auto* btnReset = Button("btnReset", tr("&Reset"));
    // The captions are marked with QT_TR_NOOP so the translation tools find them, and tr()
    // translates them in the loop. Trim Length has no button because it is worked out from the
    // other two fields.
    const struct {
        const char* caption;
        QLineEdit* edit;
        QPushButton* button;
    } rows[] = {{QT_TR_NOOP("Set Start Time:"), edtStart_, btnOk1},
                {QT_TR_NOOP("Set End Time:"), edtEnd_, btnOk2},
                {QT_TR_NOOP("Trim Length:"), edtTrimLength_, nullptr}};
    int r = 0;
    for (const auto& row : rows) {
        auto* caption = new QLabel(tr(row.caption));
        caption->setBuddy(row.edit);
        grid->addWidget(caption, r, 0);
        grid->addWidget(row.edit, r, 1);
        grid->addWidget(new QLabel(tr("(HH:MM:SS)")), r, 2);
        if (row.button) grid->addWidget(row.button, r, 3);
        ++r;
    }
    // After the loop r is 3: Reset goes in the button column under the three rows, and the hint
    // spans all five columns in row 4.
    grid->addWidget(btnReset, r, 3);
    lblTrimHint_ = new QLabel;
    lblTrimHint_->setObjectName("lblTrimHint");
    lblTrimHint_->setAccessibleDescription(tr("Trim hint"));
    lblTrimHint_->setWordWrap(true);
    grid->addWidget(lblTrimHint_, r + 1, 0, 1, 5);
    // Column 4 is empty and takes the spare width, so the rows stay packed to the left.
    grid->setColumnStretch(4, 1);
    pages->addTab(page, tr("Trim"));
    root->addWidget(pages);

    root->addLayout(DialogButtons([this] { ResetClick(); }, [this] { OkClick(); }));

    connect(btnOk1, &QPushButton::clicked, this, &TfrmTrim::SetStartClick);
    connect(btnOk2, &QPushButton::clicked, this, &TfrmTrim::SetEndClick);
    connect(btnReset, &QPushButton::clicked, this, &TfrmTrim::ResetClick);
    connect(imgbtnPlay_, &QToolButton::clicked, this, &TfrmTrim::PlayClick);
    connect(imgbtnpause_, &QToolButton::clicked, this, &TfrmTrim::PauseClick);
    connect(trcPreview_, &SeekBar::seekRequested, this, &TfrmTrim::SeekTo);
    WatchFrameStepKeys();
    // Never smaller than what the layout needs (the fixed preview included).
    root->setSizeConstraint(QLayout::SetMinimumSize);
    resize(sizeHint());
}

TfrmTrim::~TfrmTrim() { StopPlayer(true); }

// Only stores the target. Nothing is read until the next showing, when FormShow loads the job.
void TfrmTrim::SetJob(TJobList& jobs, int row) {
    jobs_ = &jobs;
    row_ = row;
}

// The single instance is reused, so each showing reloads everything from the job.
void TfrmTrim::showEvent(QShowEvent* event) {
    TPreviewDialog::showEvent(event);
    FormShow();
}

// Clears every field and the selection first, then loads the job. When the row is out of range or
// the source fails to open, the dialog stays empty and loaded_ stays false, so Ok stores nothing.
void TfrmTrim::FormShow() {
    QPalette light = edtTrimLength_->palette();
    light.setColor(QPalette::Base, palette().color(QPalette::Midlight));
    light.setColor(QPalette::Text, Qt::black);
    edtTrimLength_->setPalette(light);
    // The times are set with the buttons beside them, never typed: the fields look it.
    for (QLineEdit* e : {edtStart_, edtEnd_}) {
        QPalette shown = e->palette();
        shown.setColor(QPalette::Base, palette().color(QPalette::Window));
        e->setPalette(shown);
    }
    lblTrimHint_->clear();
    lblSourceName_->clear();
    lblPTS_->clear();
    lblLength_->clear();
    loaded_ = false;
    // Nothing of the job shown before stays when this one cannot be opened.
    start_ = end_ = duration_ = 0;
    for (QLineEdit* e : {edtStart_, edtEnd_, edtTrimLength_}) e->clear();
    trcPreview_->ClearSelection();
    // The row is checked on each showing because SetJob only stores it.
    if (!jobs_ || row_ < 0 || row_ >= jobs_->Count()) return;
    const TlvFilesRecord& job = *jobs_->Row(row_).Record;
    SetDecoration(job);
    ConnectPlayer();
    if (!OpenSource(job.SourceFile, imgPreview_)) return;

    lblSourceName_->setText(ShortSourceName(QString::fromStdString(job.SourceFile)));
    SetPlayButtons(false, true);
    stopped_ = false;
    // The job's times are taken only after OpenSource succeeds, and end_ falls back to duration_,
    // which FileOpened sets. For example, TrimStart 10 000 000 and TrimLength 5 000 000 give end_
    // 15 000 000. With TrimLength 0 the end is the whole duration, and a negative TrimStart gives
    // a start of 0.
    start_ = job.TrimStart >= 0 ? job.TrimStart : 0;
    end_ = job.TrimLength > 0 ? job.TrimStart + job.TrimLength : duration_;
    edtStart_->setText(TimeText(start_));
    edtEnd_->setText(TimeText(end_));
    edtTrimLength_->setText(TimeText(end_ - start_));
    // The selection is kept in bar units, not in µs.
    trcPreview_->SetSelection(BarPosition(start_), BarPosition(end_));
    loaded_ = true;
}

// Scales a time in µs to the bar's range. The product is taken in 64 bits before dividing, to keep
// precision. For example, a maximum of 1000, a duration of 120 000 000 and us of 30 000 000 give
// 250. A zero duration gives 0 instead of dividing by zero.
int TfrmTrim::BarPosition(int64_t us) const {
    if (duration_ <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(trcPreview_->maximum()) * us / duration_);
}

// screenWidth and screenHeight are outputs, filled with the panel's client size. The times start
// at zero here, and FormShow replaces them with the job's once the open succeeds.
void TfrmTrim::FileOpened(int64_t durationUs, int, int, int& screenWidth, int& screenHeight) {
    imgPreview_->ClientSize(screenWidth, screenHeight);
    duration_ = durationUs;
    for (QLineEdit* e : {edtStart_, edtEnd_, edtTrimLength_}) e->setText("00:00:00");
    start_ = end_ = 0;
    lblLength_->setText(tr("Duration:") + QStringLiteral("    ") + TimeText(durationUs));
    lblPTS_->setText("0.0");
    trcPreview_->setEnabled(true);
    trcPreview_->ResetToWidth(durationUs > 0);
    trcPreview_->ClearSelection();
}

// After the end of the stream stopped_ is set, so the "00:00:00" that StateChanged wrote stays
// until Play is pressed.
void TfrmTrim::PositionChanged(int64_t positionUs) {
    if (stopped_) return;
    lblPTS_->setText(tr("Time:") + QStringLiteral("    ") + TimeText(positionUs));
}

// Only the end of the stream is handled. The player seeks back to 0 and pauses, and the bar is
// disabled and cleared until Play re-enables it.
void TfrmTrim::StateChanged(TPlayState state) {
    if (state != psEnd) return;
    // Set first: the picture the seek brings is shown undecorated.
    stopped_ = true;
    trcPreview_->setValue(0);
    player_.Seek(4, false, 0);
    player_.Pause();
    SetPlayButtons(true, false);
    trcPreview_->ClearSelection();
    trcPreview_->setEnabled(false);
    lblPTS_->setText("00:00:00");
    lblLength_->setText("00:00:00");
}

// Runs on the player's video thread, which is why stopped_ is atomic.
void TfrmTrim::PictureHook(const TBitmapView& frame, int64_t) {
    if (!stopped_) Decorate(frame);
}

// A negative ShownPictureUs means no picture has been shown yet, so the player's own position is
// used instead.
int64_t TfrmTrim::CurrentPosition() const {
    const int64_t shown = player_.ShownPictureUs();
    return shown >= 0 ? shown : player_.Position();
}

// A position of 0 or less is ignored, so a start at the very beginning comes only from Reset or
// from the default. An end_ of 0 means no end is set yet, and then any start is accepted. For
// example, with an end of 60 s a position of 70 s is refused and the hint names the end.
void TfrmTrim::SetStartClick() {
    const int64_t position = CurrentPosition();
    if (position <= 0) return;
    // A start at or after the end would leave no part to convert: refused, with the reason.
    if (end_ > 0 && position >= end_) {
        lblTrimHint_->setText(tr("The start must come before the end (%1). Set the end first.").arg(TimeText(end_)));
        return;
    }
    lblTrimHint_->clear();
    start_ = position;
    edtStart_->setText(TimeText(start_));
    // The length shown is always the one Ok stores.
    if (start_ < end_) edtTrimLength_->setText(TimeText(end_ - start_));
    // The new start is taken from the bar's current value and the old selection end is kept.
    trcPreview_->SetSelection(trcPreview_->value(), trcPreview_->SelectionEnd());
}

// The end must lie strictly after the start. For example, with a start of 10 s, a position of 8 s
// or 10 s is refused and the hint says why.
void TfrmTrim::SetEndClick() {
    const int64_t position = CurrentPosition();
    if (position <= 0) return;
    if (position <= start_) {
        lblTrimHint_->setText(tr("The end must come after the start (%1).").arg(TimeText(start_)));
        return;
    }
    lblTrimHint_->clear();
    end_ = position;
    edtEnd_->setText(TimeText(end_));
    if (start_ < end_) edtTrimLength_->setText(TimeText(end_ - start_));
    trcPreview_->SetSelection(trcPreview_->SelectionStart(), trcPreview_->value());
}

// Selects the whole source: start 0, end at the duration, and the bar's full range.
void TfrmTrim::ResetClick() {
    lblTrimHint_->clear();
    start_ = 0;
    end_ = duration_;
    edtStart_->setText("00:00:00");
    edtEnd_->setText(TimeText(duration_));
    edtTrimLength_->setText(TimeText(duration_));
    trcPreview_->SetSelection(0, trcPreview_->maximum());
}

// Clears stopped_, so positions and decoration are shown again after the end of the stream.
void TfrmTrim::PlayClick() {
    stopped_ = false;
    player_.Resume();
    SetPlayButtons(false, true);
    trcPreview_->setEnabled(true);
}

void TfrmTrim::PauseClick() {
    player_.Pause();
    SetPlayButtons(true, false);
}

// Maps a bar position back to µs. For example, 250 of 1000 with a duration of 120 s gives 30 000
// 000. A maximum of 0 or less is ignored.
void TfrmTrim::SeekTo(int position, int maximum) {
    if (maximum <= 0) return;
    player_.Seek(0, false, static_cast<int64_t>(static_cast<double>(position) / maximum * duration_));
}

// TrimToStore turns the selection into the stored start and length, and decides whether the row's
// Trimmed Length column changes and to how many seconds. The dialog closes with accept whether or
// not anything was stored.
void TfrmTrim::OkClick() {
    // Without an opened preview the job's times were never loaded: they stay as they are.
    if (loaded_ && jobs_ && row_ >= 0 && row_ < jobs_->Count()) {
        const TTrimStore s = TrimToStore(start_, end_, duration_);
        TlvFilesRecord& job = *jobs_->Row(row_).Record;
        job.TrimStart = s.trimStart;
        job.TrimLength = s.trimLength;
        if (s.setColumn) jobs_->SetTrimmedLength(row_, std::to_string(s.columnSeconds));
    }
    accept();
}

// Ok, Cancel and the window's close all end here, so the preview stops before the modal loop
// returns.
void TfrmTrim::done(int result) {
    StopPlayer(false);
    TPreviewDialog::done(result);
}

// The instance is a direct child of owner named "frmTrim". Later calls find it and reuse it
// instead of making another.
void ShowTrimDialog(QWidget* owner, TJobList& jobs) {
    if (jobs.Selected() < 0) return;
    auto* dialog = owner->findChild<TfrmTrim*>("frmTrim", Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new TfrmTrim(owner);
    dialog->SetJob(jobs, jobs.Selected());
    dialog->exec();
}
