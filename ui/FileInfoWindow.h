// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file information window (TfrmFileInfo): what the media probe finds in one source file,
// the container format, the duration and the main properties of the first video and the first
// audio stream (an audio-only file shows its audio properties). It owns an engine component of
// its own, used only to load the media libraries; it never converts.
//
// The file is read on a pool thread (a long file without an index takes a while): the window
// shows that it is reading and stays usable; closing it drops what is still being read.
//
// Threads: the GUI thread.
#include <QDialog>
#include <string>

#include "engine/EngineComponent.h"
#include "probe/AVProbe.h"
#include "widgets/BackgroundWork.h"

class QLabel;
class QLineEdit;

// The file label: the path itself up to 45 characters, else its first 40 characters, "..", its
// extension (with the point) and two blanks. Characters are counted, not bytes.
QString FileInfoSourceLabel(const QString& path);
// The audio codec as the description text names it: after the first "Audio: ", up to the next
// comma; empty when the text has no such part.
std::string AudioFormatOfInfoText(const std::string& infoText);
// "%d.%.3d Second" of a duration in microseconds; empty when the duration is unknown.
QString DurationSecondsText(int64_t durationUs);
// A frame rate as a number: 30000/1001 gives "29.97", 25/1 "25" (at most three decimals); ""
// when unknown.
QString FrameRateText(int num, int den);
// The pictures a stream of that length holds at that rate, rounded; -1 when either is unknown.
int64_t PictureCount(int64_t durationUs, int num, int den);
// Bits per second as "1234 kb/s"; "" when unknown.
QString BitRateText(int bitsPerSecond);

// What the window shows of one file, read on any thread with a probe of its own.
struct TFileFacts {
    bool loaded = false;
    int64_t durationUs = -1;
    std::string formatName;
    bool video = false, audio = false;
    TVideoStreamInfo videoInfo;
    TAudioStreamInfo audioInfo;
    std::string infoText;
};
TFileFacts ReadFileFacts(const std::string& path);

class TfrmFileInfo : public QDialog {
    Q_OBJECT
public:
    // libraryFolder: where the engine loads its libraries from (the program's "LibAV").
    explicit TfrmFileInfo(std::string libraryFolder, QWidget* parent = nullptr);
    ~TfrmFileInfo() override;

    // The source shown at the next showing; empty: no job is selected, the fields stay empty.
    void SetSourceFile(const std::string& path) { sourceFile_ = path; }
    // The file is still being read.
    bool Reading() const { return reading_.Running(); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void ClearFields();
    void ShowFacts(const TFileFacts& facts);
    void ShowVideo(const TVideoStreamInfo& info, int64_t fileDurationUs);
    void ShowAudio(const TAudioStreamInfo& info, const std::string& infoText);

    std::string libraryFolder_;
    std::string sourceFile_;
    ZAReravIRE CCAVC_;

    QLabel* lblSourceName_ = nullptr;
    QLabel* lblFileLength_ = nullptr;
    QLineEdit* edtFormat_ = nullptr;
    QLineEdit* edtVideoCodec_ = nullptr;
    QLineEdit* edtResloution_ = nullptr;
    QLineEdit* edtBitRate_ = nullptr;
    QLineEdit* edtFrameRate_ = nullptr;
    QLineEdit* edtTotalFrame_ = nullptr;
    QLineEdit* edtAudioForamt_ = nullptr;
    QLineEdit* edtAudioBitRate_ = nullptr;
    QLineEdit* edtSampleRate_ = nullptr;
    QLineEdit* edtChannel_ = nullptr;

    TBackgroundWork<TFileFacts> reading_;  // last: stopped before the fields go
};
