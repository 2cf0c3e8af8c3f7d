#pragma once
// The file information window (TfrmFileInfo): what the media probe finds in one source file,
// the container format, the duration and the main properties of the first video and the first
// audio stream (an audio-only file shows its audio properties). It owns an engine component of
// its own, used only to open the file and reach its probes; it never converts.
//
// Threads: the GUI thread.
#include <QDialog>
#include <string>

#include "engine/EngineComponent.h"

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

class TfrmFileInfo : public QDialog {
    Q_OBJECT
public:
    // libraryFolder: where the engine loads its libraries from (the program's "LibAV").
    explicit TfrmFileInfo(std::string libraryFolder, QWidget* parent = nullptr);
    ~TfrmFileInfo() override;

    // The source shown at the next showing; empty: no job is selected, the fields stay empty.
    void SetSourceFile(const std::string& path) { sourceFile_ = path; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void ClearFields();
    void ShowVideo(TAVProbe& probe, int stream, int64_t fileDurationUs);
    void ShowAudio(TAVProbe& probe, int stream, const std::string& infoText);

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
};
