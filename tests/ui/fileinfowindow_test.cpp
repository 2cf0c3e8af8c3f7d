// SPDX-License-Identifier: GPL-3.0-or-later
// The file information window: its fields for a video file and for an audio-only file, compared
// with what ffprobe reports for the same fixtures, the path shortening, the audio codec taken
// from the description text, and the window opened from the main window's pop-up menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThreadPool>
#include <map>
#include <sstream>

#include "UiTestSupport.h"
#include "ui/FileInfoWindow.h"

using namespace uitest;

namespace {

// key=value lines of ffprobe for one stream selection ("v:0", "a:0") or the container ("").
std::map<std::string, std::string> FfprobeValues(const std::string& file, const std::string& streams) {
    const std::string what = streams.empty() ? "-show_entries format=format_name,duration"
                                             : "-select_streams " + streams +
                                                   " -count_frames -show_entries stream=codec_name,width,height,"
                                                   "bit_rate,r_frame_rate,sample_rate,channels,nb_read_frames";
    std::string out;
    EXPECT_EQ(testmedia::Run("ffprobe -v error " + what + " -of default=noprint_wrappers=1 " + testmedia::Quote(file),
                             &out),
              0);
    std::map<std::string, std::string> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

struct InfoWindow {
    InfoWindow() : window(std::string()) {}
    void ShowFile(const std::string& path) {
        window.hide();
        window.SetSourceFile(path);
        window.show();
        EXPECT_TRUE(uitest::WaitFor([&] { return !window.Reading(); })) << "the file was not read";
    }
    std::string Field(const char* name) { return Find<QLineEdit>(window, name)->text().toStdString(); }
    std::string Label(const char* name) { return Find<QLabel>(window, name)->text().toStdString(); }
    TfrmFileInfo window;
};

// ffprobe's bit rate ("128000") as the window shows it.
std::string KbPerSecond(const std::string& bitsPerSecond) {
    return std::to_string((std::stoll(bitsPerSecond) + 500) / 1000) + " kb/s";
}

// ffprobe's duration ("2.023220") cut to milliseconds, as the window shows it.
std::string MillisecondsOf(const std::string& seconds) {
    const size_t dot = seconds.find('.');
    return seconds.substr(0, dot + 4) + " Second";
}

}  // namespace

TEST(FileInfoWindow, SourcePathIsShortenedAfter45Characters) {
    const QString dir = "/media/";  // 7 characters
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {dir + QString(34, 'a') + ".mp4", dir + QString(34, 'a') + ".mp4"},              // 45: whole
        {dir + QString(35, 'b') + ".mp4", dir + QString(33, 'b') + "...mp4  "},          // 46: shortened
        {dir + QString(60, 'c'), dir + QString(33, 'c') + "..  "},                       // no extension
        {"/m.dir/" + QString(50, 'd'), "/m.dir/" + QString(33, 'd') + "..  "},            // a point in a folder
        {dir + QString(34, QChar(0x00E9)) + "\xF0\x9F\x8E\xAC.mkv", dir + QString(33, QChar(0x00E9)) + "...mkv  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FileInfoSourceLabel(c.path).toStdString(), c.shown.toStdString());
    }
    // 45 characters whole even when they take more bytes (and UTF-16 units).
    const QString wide = dir + QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(34) + ".mp4";
    EXPECT_EQ(FileInfoSourceLabel(wide), wide);
}

TEST(FileInfoWindow, AudioFormatAndDurationTexts) {
    EXPECT_EQ(AudioFormatOfInfoText("Stream #0.0: Video: mpeg4, yuv420p\nStream #0.1: Audio: mp3, 44100 Hz, stereo"),
              "mp3");
    EXPECT_EQ(AudioFormatOfInfoText("Stream #0.0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz"),
              "pcm_s16le ([1][0][0][0] / 0x0001)");
    EXPECT_EQ(AudioFormatOfInfoText("Stream #0.0: Video: h264, 25 fps"), "");
    EXPECT_EQ(AudioFormatOfInfoText("Audio:"), "");
    EXPECT_EQ(DurationSecondsText(83'456'789).toStdString(), "83.456 Second");
    EXPECT_EQ(DurationSecondsText(2'000'000).toStdString(), "2.000 Second");
    EXPECT_EQ(DurationSecondsText(-1).toStdString(), "");
}

TEST(FileInfoWindow, RatePictureCountAndBitRateTexts) {
    const struct {
        int num, den;
        const char* rate;
        int64_t durationUs, pictures;
    } cases[] = {
        {30000, 1001, "29.97", 10'010'000, 300},
        {24000, 1001, "23.976", 60'000'000, 1439},
        {25, 1, "25", 2'000'000, 50},
        {50, 2, "25", 1'000'000, 25},
        {0, 1, "", 2'000'000, -1},
        {25, 0, "", 2'000'000, -1},
        {25, 1, "25", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
        EXPECT_EQ(FrameRateText(c.num, c.den).toStdString(), c.rate);
        EXPECT_EQ(PictureCount(c.durationUs, c.num, c.den), c.pictures);
    }
    EXPECT_EQ(BitRateText(128000).toStdString(), "128 kb/s");
    EXPECT_EQ(BitRateText(1499).toStdString(), "1 kb/s");
    EXPECT_EQ(BitRateText(0).toStdString(), "");
    EXPECT_EQ(BitRateText(-1).toStdString(), "");
}

TEST(FileInfoWindow, VideoFileShowsTheProbesValues) {
    InfoWindow w;
    const std::string file = testmedia::Fixture("av.mp4");
    w.ShowFile(file);
    auto format = FfprobeValues(file, "");
    auto video = FfprobeValues(file, "v:0");
    auto audio = FfprobeValues(file, "a:0");
    EXPECT_EQ(w.Label("lblSourceName"), FileInfoSourceLabel(QString::fromStdString(file)).toStdString());
    EXPECT_EQ(w.Label("lblFileLength"), MillisecondsOf(format["duration"]));
    EXPECT_EQ(w.Field("edtFormat"), format["format_name"]);
    EXPECT_EQ(w.Field("edtVideoCodec"), video["codec_name"]);
    EXPECT_EQ(w.Field("edtResloution"), video["width"] + "x" + video["height"]);
    EXPECT_EQ(w.Field("edtBitRate"), KbPerSecond(video["bit_rate"]));
    EXPECT_EQ(video["r_frame_rate"], "25/1");
    EXPECT_EQ(w.Field("edtFrameRate"), "25");
    EXPECT_EQ(w.Field("edtTotalFrame"), video["nb_read_frames"]);
    EXPECT_EQ(w.Field("edtAudioBitRate"), KbPerSecond(audio["bit_rate"]));
    EXPECT_EQ(w.Field("edtSampleRate"), audio["sample_rate"]);
    EXPECT_EQ(w.Field("edtChannel"), audio["channels"]);
    // The codec as the description names it: "aac (LC) (mp4a / ...)".
    EXPECT_EQ(w.Field("edtAudioForamt").substr(0, audio["codec_name"].size() + 1), audio["codec_name"] + " ");

    // 30000/1001 is a rate of 29.97 pictures a second, and "Total Frame:" counts the pictures.
    const std::string ntsc = testmedia::Fixture("ntsc.ts");
    w.ShowFile(ntsc);
    EXPECT_EQ(w.Field("edtFrameRate"), "29.97");
    EXPECT_NEAR(std::stoi(w.Field("edtTotalFrame")), std::stoi(FfprobeValues(ntsc, "v:0")["nb_read_frames"]), 1);
    EXPECT_EQ(w.Field("edtFormat"), "mpegts");
}

TEST(FileInfoWindow, AudioOnlyFileShowsItsAudioAndNoVideo) {
    InfoWindow w;
    w.ShowFile(testmedia::Fixture("av.mp4"));  // fields of the previous file go
    for (const char* file : {"audio.mp3", "audio.wav"}) {
        SCOPED_TRACE(file);
        const std::string path = testmedia::Fixture(file);
        w.ShowFile(path);
        auto format = FfprobeValues(path, "");
        auto audio = FfprobeValues(path, "a:0");
        EXPECT_EQ(w.Label("lblFileLength"), MillisecondsOf(format["duration"]));
        EXPECT_EQ(w.Field("edtFormat"), format["format_name"]);
        for (const char* field : {"edtVideoCodec", "edtResloution", "edtBitRate", "edtFrameRate", "edtTotalFrame"})
            EXPECT_EQ(w.Field(field), "") << field;
        EXPECT_EQ(w.Field("edtAudioBitRate"), KbPerSecond(audio["bit_rate"]));
        EXPECT_EQ(w.Field("edtSampleRate"), audio["sample_rate"]);
        EXPECT_EQ(w.Field("edtChannel"), audio["channels"]);
        const std::string codec = w.Field("edtAudioForamt");
        EXPECT_EQ(codec.substr(0, codec.find(' ')), audio["codec_name"]);
    }
}

TEST(FileInfoWindow, UnreadableFileShowsItsNameAndNothingElse) {
    InfoWindow w;
    const std::string file = testmedia::Fixture("random.bin");
    w.ShowFile(file);
    EXPECT_EQ(w.Label("lblSourceName"), file);
    EXPECT_EQ(w.Label("lblFileLength"), "");
    for (const char* field : {"edtFormat", "edtResloution", "edtAudioForamt", "edtSampleRate"})
        EXPECT_EQ(w.Field(field), "") << field;
    w.ShowFile("");  // no job: everything empty
    EXPECT_EQ(w.Label("lblSourceName"), "");
    uitest::Click(Find<QPushButton>(w.window, "btn1"));
    EXPECT_FALSE(w.window.isVisible());
}

// The job list's pop-up command opens the window on the selected row's file.
TEST(FileInfoWindow, OpensFromTheJobListsPopupMenu) {
    MainWindowFixture m;
    const std::string file = testmedia::Fixture("short.wav");
    m.window->AddPaths({QString::fromStdString(file)});
    ASSERT_TRUE(WaitFor([&] { return !m.window->Adding() && m.window->Jobs().Count() == 1; })) << "the file was not added";
    QAction* info = m.Command("Video Infomation");
    ASSERT_NE(info, nullptr);
    std::string shownName, shownRate;
    WhenModal<TfrmFileInfo>([&](TfrmFileInfo& d) {
        // Read on a worker: the window is up before the fields are filled.
        EXPECT_TRUE(WaitFor([&] { return !d.Reading(); }));
        shownName = Find<QLabel>(d, "lblSourceName")->text().toStdString();
        shownRate = Find<QLineEdit>(d, "edtSampleRate")->text().toStdString();
        uitest::Click(Find<QPushButton>(d, "btn1"));
    });
    info->trigger();
    EXPECT_EQ(shownName, FileInfoSourceLabel(QString::fromStdString(file)).toStdString());
    EXPECT_EQ(shownRate, "44100");
}

// The file is read on a worker: the window is up, says it is reading, and fills in afterwards;
// closing it meanwhile drops the reading.
TEST(FileInfoWindow, ReadsTheFileWithoutHoldingTheWindow) {
    TfrmFileInfo window{std::string()};
    window.SetSourceFile(testmedia::Fixture("av.mp4"));
    window.show();
    // show() has returned without serving a single event: the result cannot be in yet.
    EXPECT_TRUE(window.Reading());
    EXPECT_EQ(Find<QLabel>(window, "lblFileLength")->text(), "Reading the file...");
    EXPECT_EQ(Find<QLineEdit>(window, "edtFormat")->text(), "");
    ASSERT_TRUE(WaitFor([&] { return !window.Reading(); }));
    EXPECT_NE(Find<QLineEdit>(window, "edtFormat")->text(), "");

    window.hide();
    window.SetSourceFile(testmedia::Fixture("ntsc.ts"));
    window.show();
    uitest::Click(Find<QPushButton>(window, "btn1"));
    EXPECT_FALSE(window.Reading());
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    EXPECT_EQ(Find<QLineEdit>(window, "edtFormat")->text(), "");
}
