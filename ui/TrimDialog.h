// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trim dialog (TfrmTrim): while a preview plays, the user takes the start and the end of the
// part to convert from the player's position; Ok writes them into the job's record as a start
// and a length in µs and updates the row's "Trimmed Length". One instance is made on first use
// and shown again; its fields keep their values between showings.
//
// Threads: the GUI thread (the preview's decoration runs on the player's video thread).
#include <atomic>

#include "ui/PreviewDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SelectionSeekBar;
class VideoPanel;
class TJobList;

class TfrmTrim : public TPreviewDialog {
    Q_OBJECT
public:
    explicit TfrmTrim(QWidget* parent = nullptr);
    ~TfrmTrim() override;

    // The job the next showing edits: row `row` of `jobs` (both outlive the showing).
    void SetJob(TJobList& jobs, int row);

    int64_t Start() const { return start_; }
    int64_t End() const { return end_; }
    int64_t Duration() const { return duration_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    void FileOpened(int64_t durationUs, int frameWidth, int frameHeight, int& screenWidth, int& screenHeight) override;
    void PositionChanged(int64_t positionUs) override;
    void StateChanged(TPlayState state) override;
    void PictureHook(const TBitmapView& frame, int64_t ptsUs) override;

private:
    void FormShow();
    // The player's position for the two "&Ok" buttons: the time of the picture on screen.
    int64_t CurrentPosition() const;
    void SetStartClick();
    void SetEndClick();
    void ResetClick();
    void PlayClick();
    void PauseClick();
    void SeekTo(int position, int maximum);
    void OkClick();
    int BarPosition(int64_t us) const;

    TJobList* jobs_ = nullptr;
    int row_ = -1;
    bool loaded_ = false;  // the job's times were loaded: Ok may store
    int64_t start_ = 0, end_ = 0, duration_ = 0;
    std::atomic<bool> stopped_{false};

    QLabel* lblSourceName_ = nullptr;
    VideoPanel* imgPreview_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    QLabel* lblLength_ = nullptr;
    SelectionSeekBar* trcPreview_ = nullptr;
    QLineEdit* edtStart_ = nullptr;
    QLineEdit* edtEnd_ = nullptr;
    QLineEdit* edtTrimLength_ = nullptr;
    QLabel* lblTrimHint_ = nullptr;  // why the last "Ok" beside a time was refused
};

// Shows the trim dialog for the selected row of `jobs` modally: the one instance that `owner`
// keeps, made on first use. Does nothing without a selected row.
void ShowTrimDialog(QWidget* owner, TJobList& jobs);
