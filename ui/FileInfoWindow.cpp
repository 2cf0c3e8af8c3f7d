// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FileInfoWindow.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/AppText.h"
#include "app/TrimCrop.h"
#include "probe/AVProbe.h"
#include "ui/GuiUserPrompt.h"

namespace {

// Paths of up to 45 characters are shown whole; longer ones keep only their first kKeptCharacters
// characters before the extension is appended.
constexpr int kWholePathCharacters = 45;
constexpr int kKeptCharacters = 40;

// Builds a read-only value field at least 248 pixels wide. Its accessible name is the caption
// without colons, so "Bit Rate:" is announced as "Bit Rate".
QLineEdit* ValueField(const char* name, const QString& caption) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setMinimumWidth(248);
    edit->setAccessibleName(QString(caption).remove(':'));
    QPalette p = edit->palette();
    // The base and text colours come from QToolTip's palette, so the value fields take the tooltip
    // colours instead of the normal edit colours.
    p.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    edit->setPalette(p);
    return edit;
}

QString Number(int value) { return QString::number(value); }

}  // namespace

// Counts in UCS-4 code points, so a character outside the basic plane counts once and is never
// split in half. The extension is taken only when the last dot comes after the last '/'. For
// "/a.b/file" the dot belongs to a folder, so no extension is added. With no dot at all, -1 is not
// greater than any index, so the extension is empty.
QString FileInfoSourceLabel(const QString& path) {
    const QList<uint> characters = path.toUcs4();
    if (characters.size() <= kWholePathCharacters) return path;
    const int dot = path.lastIndexOf('.');
    const QString extension = dot > path.lastIndexOf('/') ? path.mid(dot) : QString();
    // The QList<uint> holds the code points, and fromUcs4 with a count of 40 rebuilds only the
    // first 40 of them.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), kKeptCharacters) + ".." +
           extension + "  ";
}

// Example: "Stream #0:1: Audio: aac (LC), 48000 Hz" gives "aac (LC)". start skips "Audio:" plus
// one character, which is assumed to be a blank. In "Audio:," the comma sits before start, so the
// result is empty.
std::string AudioFormatOfInfoText(const std::string& infoText) {
    static constexpr std::string_view kAudio = "Audio:";
    const size_t at = infoText.find(kAudio);
    if (at == std::string::npos) return {};
    const size_t comma = infoText.find(',', at);
    const size_t start = at + kAudio.size() + 1;  // past "Audio: "
    if (comma == std::string::npos || comma < start) return {};
    return infoText.substr(start, comma - start);
}

// Unknown durations are negative (TFileFacts starts at -1) and give an empty text. Zero is still
// formatted.
QString DurationSecondsText(int64_t durationUs) {
    if (durationUs < 0) return {};
    return QString::fromStdString(FormatSeconds(durationUs));
}

// Three decimals are rounded and then trimmed. 30000/1001 gives "29.970", then "29.97". 25/1 gives
// "25.000", then "25.", then "25". Both a point and a comma are accepted as the separator left at
// the end.
QString FrameRateText(int num, int den) {
    if (num <= 0 || den <= 0) return {};
    QString text = QString::fromStdString(DecimalText(static_cast<double>(num) / den, 3));
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.') || text.endsWith(',')) text.chop(1);
    return text;
}

// Computed in double, so durationUs * num cannot overflow. Example: 10,000,000 µs at 30000/1001 is
// 299.7, which rounds to 300.
int64_t PictureCount(int64_t durationUs, int num, int den) {
    if (durationUs <= 0 || num <= 0 || den <= 0) return -1;
    return std::llround(static_cast<double>(durationUs) * num / den / 1e6);
}

// Rounds to the nearest kb/s by adding 500 before the integer division. 128000 gives 128, 1499
// gives 1, and 1500 gives 2.
QString BitRateText(int bitsPerSecond) {
    if (bitsPerSecond <= 0) return {};
    return QString::number((bitsPerSecond + 500) / 1000) + " kb/s";
}

// Every caption label is collected while the three parts are built, so one shared minimum width
// can be set at the end.
TfrmFileInfo::TfrmFileInfo(std::string libraryFolder, QWidget* parent)
    : QDialog(parent), libraryFolder_(std::move(libraryFolder)) {
    setObjectName("frmFileInfo");
    setWindowTitle(tr("File infomation"));
    setMinimumSize(420, 460);

    lblSourceName_ = new QLabel;
    lblSourceName_->setObjectName("lblSourceName");
    lblSourceName_->setAccessibleName(tr("File Name"));
    lblSourceName_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblFileLength_ = new QLabel;
    lblFileLength_->setObjectName("lblFileLength");
    lblFileLength_->setAccessibleName(tr("Duration"));
    // Every caption column is as wide as the widest caption, so the three parts line up.
    std::vector<QLabel*> captions;
    // Links each caption to its field as buddy and records it in captions.
    const auto caption = [&captions](const QString& text, QWidget* field) {
        auto* label = new QLabel(text);
        label->setBuddy(field);
        captions.push_back(label);
        return label;
    };
    auto* file = new QFormLayout;
    file->addRow(caption(tr("File Name:"), lblSourceName_), lblSourceName_);
    file->addRow(caption(tr("Duration:"), lblFileLength_), lblFileLength_);

    auto* video = new QGroupBox(tr("Video "));
    video->setObjectName("grpVideo");
    auto* vf = new QFormLayout(video);
    // Adds a caption and a value field as one form row and returns the field for its member
    // pointer.
    const auto row = [&caption](QFormLayout* form, const char* name, const QString& text) {
        QLineEdit* edit = ValueField(name, text);
        form->addRow(caption(text, edit), edit);
        return edit;
    };
    edtFormat_ = row(vf, "edtFormat", tr("Format:"));
    edtVideoCodec_ = row(vf, "edtVideoCodec", tr("Codec:"));
    edtResloution_ = row(vf, "edtResloution", tr("Resloution:"));
    edtBitRate_ = row(vf, "edtBitRate", tr("Bit Rate:"));
    edtFrameRate_ = row(vf, "edtFrameRate", tr("Frame Rate:"));
    edtTotalFrame_ = row(vf, "edtTotalFrame", tr("Total Frame:"));

    auto* audio = new QGroupBox(tr("Audio"));
    audio->setObjectName("grpAudio");
    auto* af = new QFormLayout(audio);
    edtAudioForamt_ = row(af, "edtAudioForamt", tr("Format:"));
    edtAudioBitRate_ = row(af, "edtAudioBitRate", tr("Bit Rate:"));
    edtSampleRate_ = row(af, "edtSampleRate", tr("Sample Rate:"));
    edtChannel_ = row(af, "edtChannel", tr("Channel:"));

    // Measures the widest caption's size hint and gives every caption that minimum width.
    int captionWidth = 0;
    for (QLabel* label : captions) captionWidth = std::max(captionWidth, label->sizeHint().width());
    for (QLabel* label : captions) label->setMinimumWidth(captionWidth);
    // The group boxes indent their rows by their frame: the file rows get the same indent.
    file->setContentsMargins(video->contentsMargins().left() + vf->contentsMargins().left(), 0, 0, 0);

    auto* btn1 = new QPushButton(tr("&Ok"));
    btn1->setObjectName("btn1");
    btn1->setDefault(true);
    connect(btn1, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);

    auto* v = new QVBoxLayout(this);
    v->addLayout(file);
    v->addWidget(video);
    v->addWidget(audio);
    v->addStretch();
    v->addLayout(buttons);
}

// Uses a probe of its own on each call, so it can run off the GUI thread. If the file does not
// load, loaded stays false and durationUs stays -1. A stream counts only when its index is
// non-negative and the probe confirms its type.
TFileFacts ReadFileFacts(const std::string& path) {
    TFileFacts facts;
    TAVProbe probe;
    if (!probe.LoadFile(path)) return facts;
    facts.loaded = true;
    facts.durationUs = probe.FileStreamInfo().Duration;
    facts.formatName = probe.FormatName();
    const int videoStream = probe.FirstVideoStream();
    facts.video = videoStream >= 0 && probe.IsVideoStream(videoStream);
    if (facts.video) facts.videoInfo = probe.VideoStreamInfo(videoStream);
    const int audioStream = probe.FirstAudioStream();
    facts.audio = audioStream >= 0 && probe.IsAudioStream(audioStream);
    if (facts.audio) facts.audioInfo = probe.AudioStreamInfo(audioStream);
    facts.infoText = probe.InfoText();
    return facts;
}

TfrmFileInfo::~TfrmFileInfo() = default;

// Only shows made by the program re-read the file; spontaneous shows, such as restoring from
// minimised, keep what is shown.
void TfrmFileInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// The read is cancelled before the dialog finishes, so a pending result is not delivered into the
// closing window.
void TfrmFileInfo::done(int result) {
    reading_.Cancel();
    QDialog::done(result);
}

// Also undoes the 270-pixel minimum width and the tooltip that a shortened label received.
void TfrmFileInfo::ClearFields() {
    lblSourceName_->clear();
    lblSourceName_->setToolTip({});
    lblSourceName_->setMinimumWidth(0);
    lblFileLength_->clear();
    for (QLineEdit* e : {edtFormat_, edtVideoCodec_, edtResloution_, edtBitRate_, edtFrameRate_, edtTotalFrame_, edtAudioForamt_,
                         edtAudioBitRate_, edtSampleRate_, edtChannel_})
        e->clear();
}

// Order matters: any earlier read is cancelled and the fields cleared before a new read starts. A
// failed library load leaves everything empty, and an exception from it is reported to the user.
void TfrmFileInfo::FormShow() {
    reading_.Cancel();
    ClearFields();
    if (sourceFile_.empty()) return;
    try {
        if (!CCAVC_.LoadLibraries(libraryFolder_)) return;
    } catch (...) {
        ShowApplicationException(std::current_exception());
        return;
    }
    const QString path = QString::fromStdString(sourceFile_);
    const QString label = FileInfoSourceLabel(path);
    lblSourceName_->setText(label);
    // A shortened label gets more room and the whole path as its tooltip.
    if (label != path) {
        lblSourceName_->setMinimumWidth(270);
        lblSourceName_->setToolTip(path);
    }
    // This placeholder stays until ShowFacts replaces or clears it.
    lblFileLength_->setText(tr("Reading the file..."));
    // The path is captured by value, so the worker does not touch sourceFile_. Any exception turns
    // into empty facts, which ShowFacts treats as an unreadable file.
    reading_.Start(
        this, [path = sourceFile_](const std::atomic<bool>&) {
            // Runs on a worker: nothing may escape.
            try {
                return ReadFileFacts(path);
            } catch (...) {
                return TFileFacts{};
            }
        },
        [this](TFileFacts facts) { ShowFacts(facts); });
}

// The duration label is cleared first, so an unreadable file leaves it blank instead of "Reading
// the file...".
void TfrmFileInfo::ShowFacts(const TFileFacts& facts) {
    lblFileLength_->clear();
    if (!facts.loaded) return;
    lblFileLength_->setText(DurationSecondsText(facts.durationUs));
    edtFormat_->setText(QString::fromStdString(facts.formatName));
    if (facts.video) ShowVideo(facts.videoInfo, facts.durationUs);
    if (facts.audio) ShowAudio(facts.audioInfo, facts.infoText);
}

// With no '(' in the codec name, find returns npos and the whole name is kept.
void TfrmFileInfo::ShowVideo(const TVideoStreamInfo& info, int64_t fileDurationUs) {
    // The codec's short name, without the long one the probe adds in brackets.
    edtVideoCodec_->setText(QString::fromStdString(info.CodecName.substr(0, info.CodecName.find('('))));
    edtResloution_->setText(Number(info.Width) + "x" + Number(info.Height));
    edtBitRate_->setText(BitRateText(info.BitRate));
    // The rate as a number and the pictures it gives over the stream (else the file).
    edtFrameRate_->setText(FrameRateText(info.FrameRateNum, info.FrameRateDen));
    // A stream duration of zero or below falls back to the file's duration.
    const int64_t pictures =
        PictureCount(info.Duration > 0 ? info.Duration : fileDurationUs, info.FrameRateNum, info.FrameRateDen);
    // PictureCount's -1 for an unknown rate or length shows as an empty field.
    edtTotalFrame_->setText(pictures >= 0 ? QString::number(pictures) : QString());
}

// The audio format comes from the probe's description text, not from the stream info.
void TfrmFileInfo::ShowAudio(const TAudioStreamInfo& info, const std::string& infoText) {
    edtAudioBitRate_->setText(BitRateText(info.BitRate));
    edtSampleRate_->setText(Number(info.SampleRate));
    edtChannel_->setText(Number(info.Channels));
    edtAudioForamt_->setText(QString::fromStdString(AudioFormatOfInfoText(infoText)));
}
