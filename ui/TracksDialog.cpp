// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TracksDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/JobList.h"
#include "app/TrimCrop.h"
#include "probe/AVProbe.h"
#include "ui/DialogButtons.h"

// Opens the source with a probe, lists its tracks and looks for a subtitle file beside it. Opened
// is true only when all of this succeeded. Otherwise Error holds the probe's message or the
// exception's text.
TTracksFound FindTracks(const std::string& path) {
    TTracksFound found;
    // Runs on a pool thread: nothing may escape (unloaded libraries, for one, throw).
    try {
        TAVProbe probe;
        if (!probe.LoadFile(path)) {
            found.Error = probe.LastErrorMessage();
            return found;
        }
        // Opened is set only after the tracks are listed, so a throw here leaves it false.
        found.Tracks = SourceTracksOf(probe.Context());
        found.Opened = true;
        found.Beside = SubtitleFileBeside(path);
    } catch (const std::exception& e) {
        found.Error = e.what();
    }
    return found;
}

namespace {

// Builds a flat list with no tree decoration and columns sized to their contents. The list has no
// parent until the caller adds it to a layout.
QTreeWidget* TrackList(const char* name, const QStringList& headers) {
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setMinimumHeight(90);
    return list;
}

// A track with an empty language shows the translated "unknown".
QString Language(const TSourceTrack& t) {
    return t.Language.empty() ? TfrmTracks::tr("unknown") : QString::fromStdString(t.Language);
}

// False gives an empty cell rather than "no", so only the default tracks stand out.
QString YesNo(bool value) { return value ? TfrmTracks::tr("yes") : QString(); }

// The sound tracks a record's choice names; none when this source cannot meet it.
std::vector<int> ChosenSound(const TlvFilesRecord& job, const std::vector<TSourceTrack>& tracks) {
    // When this source cannot meet the record's choice, the exception is swallowed and no sound
    // track starts ticked.
    try {
        return ChosenSoundTracks(job, tracks);
    } catch (const ETrackChoice&) {
        return {};
    }
}

}  // namespace

TfrmTracks::TfrmTracks(TlvFilesRecord& job, QWidget* parent) : QDialog(parent), job_(job) {
    setObjectName("frmTracks");
    setWindowTitle(tr("Audio and Subtitles"));
    setMinimumSize(520, 460);
    // The dialog works on a copy of the subtitle file. job_ changes only in Store, which runs on
    // OK, so Cancel leaves the record as it was.
    subtitleFile_ = job.SubtitleFile;

    lblSourceName_ = new QLabel(ShortSourceName(QString::fromStdString(job.SourceFile)));
    lblSourceName_->setObjectName("lblSourceName");
    lblBusy_ = new QLabel(tr("Reading the tracks of the file..."));
    lblBusy_->setObjectName("lblBusy");

    auto* sound = new QGroupBox(tr("Sound"));
    lvAudio_ = TrackList("lvAudio", {tr("Track"), tr("Language"), tr("Codec"), tr("Channels"), tr("Default")});
    lvAudio_->setAccessibleName(tr("Sound tracks"));
    auto* soundLayout = new QVBoxLayout(sound);
    soundLayout->addWidget(lvAudio_);

    auto* subtitles = new QGroupBox(tr("Subtitles"));
    lvSubtitles_ = TrackList("lvSubtitles", {tr("Track"), tr("Language"), tr("Codec"), tr("Default")});
    lvSubtitles_->setAccessibleName(tr("Subtitle tracks"));
    rbNone_ = new QRadioButton(tr("&None"));
    rbNone_->setObjectName("rbNone");
    rbKeep_ = new QRadioButton(tr("&Keep"));
    rbKeep_->setObjectName("rbKeep");
    rbBurn_ = new QRadioButton(tr("&Burn in:"));
    rbBurn_->setObjectName("rbBurn");
    cmbBurn_ = new QComboBox;
    cmbBurn_->setObjectName("cmbBurn");
    cmbBurn_->setAccessibleName(tr("Subtitle to burn in"));
    lblSubtitleFile_ = new QLabel;
    lblSubtitleFile_->setObjectName("lblSubtitleFile");
    btnAddFile_ = new QPushButton(tr("&Add subtitle file..."));
    btnAddFile_->setObjectName("btnAddFile");
    auto* modes = new QHBoxLayout;
    modes->addWidget(rbNone_);
    modes->addWidget(rbKeep_);
    modes->addWidget(rbBurn_);
    modes->addWidget(cmbBurn_, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(lblSubtitleFile_, 1);
    file->addWidget(btnAddFile_);
    auto* subtitleLayout = new QVBoxLayout(subtitles);
    subtitleLayout->addWidget(lvSubtitles_);
    subtitleLayout->addLayout(modes);
    subtitleLayout->addLayout(file);

    const TDialogButtons buttons = MakeDefaultOkCancelRow(this);
    buttons.btnDefault->setVisible(false);
    btnOk_ = buttons.btnOk;
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        Store();
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSourceName_);
    layout->addWidget(lblBusy_);
    layout->addWidget(sound, 1);
    layout->addWidget(subtitles, 1);
    layout->addLayout(buttons.row);

    // ChooseSubtitleFile can be replaced, and AddSubtitleFile checks it for null. The default
    // opens a file dialog in the source's folder.
    ChooseSubtitleFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Add subtitle file"),
                                            QFileInfo(QString::fromStdString(job_.SourceFile)).absolutePath(),
                                            tr("Subtitle files (*.srt *.ass *.ssa *.vtt);;All files (*)"));
    };
    connect(btnAddFile_, &QPushButton::clicked, this, &TfrmTracks::AddSubtitleFile);
    for (QRadioButton* r : {rbNone_, rbKeep_, rbBurn_}) connect(r, &QRadioButton::toggled, this, &TfrmTracks::UpdateEnabling);
    // Ticking a box emits itemChanged. So does adding items in Show, but shown_ is still false
    // there, so OK stays disabled.
    connect(lvAudio_, &QTreeWidget::itemChanged, this, &TfrmTracks::UpdateEnabling);

    // The mode is the text before the first ':'. For example, "burn:3" gives "burn", and "" gives
    // "", which selects Keep. Any mode other than none or burn selects Keep.
    const std::string mode = job.Subtitles.substr(0, job.Subtitles.find(':'));
    (mode == "none" ? rbNone_ : mode == "burn" ? rbBurn_ : rbKeep_)->setChecked(true);
    btnOk_->setEnabled(false);  // until the tracks are known
    // The worker captures the path by value, not the dialog, and ignores the atomic flag. The
    // second function hands the result to Show.
    reading_.Start(this, [path = job.SourceFile](const std::atomic<bool>&) { return FindTracks(path); },
                   [this](TTracksFound found) { Show(std::move(found)); });
}

void TfrmTracks::Show(TTracksFound found) {
    found_ = std::move(found);
    // On failure the busy label stays, with the error in its text, and OK stays disabled because
    // Opened is false.
    lblBusy_->setVisible(!found_.Opened);
    if (!found_.Opened)
        lblBusy_->setText(tr("The tracks of the file cannot be read: %1").arg(QString::fromStdString(found_.Error)));
    // The file found beside the source is adopted only when the job names none.
    if (subtitleFile_.empty() && found_.Beside) subtitleFile_ = found_.Beside->Path;
    const std::vector<int> chosen = ChosenSound(job_, found_.Tracks);
    for (const TSourceTrack& t : found_.Tracks) {
        // Kind 'a' is a sound track and 's' a subtitle track. Any other kind is not listed.
        if (t.Kind == 'a') {
            auto* item = new QTreeWidgetItem(lvAudio_, {QString::number(t.Index), Language(t), QString::fromStdString(t.Codec),
                                                        QString::number(t.Channels), YesNo(t.Default)});
            // The track index is stored in the item so that Store reads it back whatever the row
            // order.
            item->setData(0, Qt::UserRole, t.Index);
            item->setCheckState(0, std::count(chosen.begin(), chosen.end(), t.Index) ? Qt::Checked : Qt::Unchecked);
        } else if (t.Kind == 's') {
            // Subtitle rows have no checkbox and only inform. Picture-based tracks are marked,
            // because they cannot be burnt in.
            new QTreeWidgetItem(lvSubtitles_, {QString::number(t.Index), Language(t),
                                               QString::fromStdString(t.Codec) + (t.Bitmap ? tr(" (pictures)") : QString()),
                                               YesNo(t.Default)});
        }
    }
    if (lvAudio_->topLevelItemCount() > 0) lvAudio_->setCurrentItem(lvAudio_->topLevelItem(0));
    FillBurnChoices();
    // shown_ must be set before UpdateEnabling, or OK would stay disabled.
    shown_ = true;
    UpdateEnabling();
    Q_EMIT tracksShown();
}

// The list is cleared first because it is refilled after a file is added. Items are the text
// subtitle tracks, with their index as data, then a "file" item when a subtitle file is known.
void TfrmTracks::FillBurnChoices() {
    cmbBurn_->clear();
    for (const TSourceTrack& t : found_.Tracks)
        if (t.Kind == 's' && !t.Bitmap)
            cmbBurn_->addItem(tr("Track %1 (%2)").arg(t.Index).arg(Language(t)), QString::number(t.Index));
    if (!subtitleFile_.empty())
        cmbBurn_->addItem(tr("File %1").arg(QFileInfo(QString::fromStdString(subtitleFile_)).fileName()), "file");
    lblSubtitleFile_->setText(subtitleFile_.empty() ? tr("No subtitle file")
                                                    : tr("Subtitle file: %1").arg(QString::fromStdString(subtitleFile_)));
    // The job's burn choice, when it names one of these.
    const size_t colon = job_.Subtitles.find(':');
    // For example, "burn:2" gives "2", which matches track 2's item. A plain "burn" gives an empty
    // string and no match, so the file item is chosen, but only when the job itself had a file and
    // not merely one found beside it.
    const QString track = colon == std::string::npos ? QString() : QString::fromStdString(job_.Subtitles.substr(colon + 1));
    int index = cmbBurn_->findData(track);
    if (index < 0 && !job_.SubtitleFile.empty()) index = cmbBurn_->findData("file");
    // With no match, the combo keeps the first item that addItem made current.
    if (index >= 0) cmbBurn_->setCurrentIndex(index);
}

void TfrmTracks::AddSubtitleFile() {
    const QString path = ChooseSubtitleFile ? ChooseSubtitleFile() : QString();
    if (path.isEmpty()) return;
    subtitleFile_ = path.toStdString();
    FillBurnChoices();
    cmbBurn_->setCurrentIndex(cmbBurn_->findData("file"));
    UpdateEnabling();
}

void TfrmTracks::UpdateEnabling() {
    cmbBurn_->setEnabled(rbBurn_->isChecked() && cmbBurn_->count() > 0);
    // anySound starts true when there are no sound rows, so a silent source does not block OK for
    // this reason.
    bool anySound = lvAudio_->topLevelItemCount() == 0;
    for (int i = 0; i < lvAudio_->topLevelItemCount(); ++i)
        anySound = anySound || lvAudio_->topLevelItem(i)->checkState(0) == Qt::Checked;
    // Burning needs something to burn; the output needs a sound track when the source has any.
    btnOk_->setEnabled(shown_ && found_.Opened && anySound && (!rbBurn_->isChecked() || cmbBurn_->count() > 0));
}

void TfrmTracks::Store() {
    std::vector<int> ticked;
    for (int i = 0; i < lvAudio_->topLevelItemCount(); ++i)
        if (lvAudio_->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked.push_back(lvAudio_->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    // The source's own default stays "" so that the job reads as untouched.
    TlvFilesRecord untouched = job_;
    untouched.AudioTracks.clear();
    if (ticked == ChosenSound(untouched, found_.Tracks)) {
        job_.AudioTracks.clear();
    } else if (static_cast<int>(ticked.size()) == lvAudio_->topLevelItemCount() && ticked.size() > 1) {
        job_.AudioTracks = "all";
    } else {
        std::string text;
        for (const int index : ticked) text += (text.empty() ? "" : ",") + std::to_string(index);
        job_.AudioTracks = text;
    }
    // Keep leaves an empty value empty, so a job that was never set stays on the default. A job
    // that had an explicit mode becomes "keep".
    const bool wasDefault = job_.Subtitles.empty();
    if (rbNone_->isChecked()) {
        job_.Subtitles = "none";
    } else if (rbKeep_->isChecked()) {
        if (!wasDefault) job_.Subtitles = "keep";
    } else {
        const QString data = cmbBurn_->currentData().toString();
        // The file item gives "burn", and track N gives "burn:N".
        job_.Subtitles = data == "file" ? "burn" : "burn:" + data.toStdString();
    }
    // A file added by hand, or the one beside chosen for burning, is the job's from now on.
    const bool besideFile = found_.Beside && subtitleFile_ == found_.Beside->Path;
    // The file found beside the source is written to the job only when it is chosen for burning.
    // Any other file is written as it stands.
    if (!besideFile || (rbBurn_->isChecked() && cmbBurn_->currentData().toString() == "file"))
        job_.SubtitleFile = subtitleFile_;
}

void ShowTracksDialog(QWidget* owner, TJobList& jobs) {
    TlvFilesRecord* job = jobs.SelectedRecord();
    // With no selected record, nothing opens.
    if (!job) return;
    TfrmTracks dialog(*job, owner);
    // The job list is told of the change only when the dialog was accepted.
    if (dialog.exec() == QDialog::Accepted) jobs.RecordChanged(jobs.Selected());
}
