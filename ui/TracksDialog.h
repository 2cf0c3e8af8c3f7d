// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Audio and Subtitles" dialog: the selected job's sound tracks (check boxes) and subtitle
// tracks with their language, codec, channels and default flag; none, keep or burn one track for
// the subtitles; a subtitle file added by hand. The source is read on a pool thread; "Ok" writes
// the job's AudioTracks, Subtitles and SubtitleFile.
//
// Threads: the GUI thread; the source's tracks are read by TBackgroundWork.
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "app/TrackChoice.h"
#include "widgets/BackgroundWork.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TJobList;

// What the dialog reads of a source.
struct TTracksFound {
    bool Opened = false;
    std::string Error;
    std::vector<TSourceTrack> Tracks;
    std::optional<TSubtitleFile> Beside;
};
// Reads the tracks of `path` and the subtitle file beside it (any thread).
TTracksFound FindTracks(const std::string& path);

class TfrmTracks : public QDialog {
    Q_OBJECT
public:
    // job: edited when "Ok" is pressed (not owned; outlives the dialog).
    TfrmTracks(TlvFilesRecord& job, QWidget* parent = nullptr);

    // The file dialog of "Add subtitle file…" (tests give their own): the chosen path or "".
    std::function<QString()> ChooseSubtitleFile;

    // After the source's tracks are shown (tests wait for it).
    bool TracksShown() const { return shown_; }

Q_SIGNALS:
    void tracksShown();

private:
    void Show(TTracksFound found);
    void FillBurnChoices();
    void AddSubtitleFile();
    void UpdateEnabling();
    void Store();

    TlvFilesRecord& job_;
    TBackgroundWork<TTracksFound> reading_;
    TTracksFound found_;
    std::string subtitleFile_;  // the file the dialog offers: the job's, one added, or the one beside
    bool shown_ = false;
    QLabel* lblSourceName_;
    QLabel* lblBusy_;
    QTreeWidget* lvAudio_;
    QTreeWidget* lvSubtitles_;
    QRadioButton* rbNone_;
    QRadioButton* rbKeep_;
    QRadioButton* rbBurn_;
    QComboBox* cmbBurn_;
    QLabel* lblSubtitleFile_;
    QPushButton* btnAddFile_;
    QPushButton* btnOk_;
};

// Opens the dialog on the selected job (nothing without one); its row's tool tip follows.
void ShowTracksDialog(QWidget* owner, TJobList& jobs);
