// SPDX-License-Identifier: GPL-3.0-or-later
// Batches from the main window, driven as a user would: Start from its four entry points, the
// progress window with its labels, bar and live picture, a broken job failing alone with its
// reason, the after-conversion actions, Cancel and the close button, Pause and Resume on both
// windows, the snapshot, the engine's own preview window and the end-of-batch notification.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>

#include "UiTestSupport.h"
#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/Snapshot.h"
#include "ui/ProgressWindow.h"
#include "widgets/JobListView.h"
#include "widgets/ParameterCombo.h"

namespace fs = std::filesystem;
using namespace uitest;

namespace {

constexpr int kConversionWaitMs = 60000;  // conversions on a loaded machine take longer

bool AllAdded(TfrmMain& w, int rows) { return !w.Adding() && w.Jobs().Count() == rows; }

// Serves events until pred holds (true) or the time is up (false).
bool Eventually(const std::function<bool()>& pred) { return WaitFor(pred, kConversionWaitMs); }

// A clip of the given length with picture and sound, made once per build.
std::string Clip(const std::string& name, int seconds) {
    return testmedia::GeneratedOnce(name, "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=f=440:sample_rate=44100 -t " +
                                              std::to_string(seconds) + " -c:v mpeg4 -q:v 5 -c:a pcm_s16le");
}

// A media file with nothing to convert: one subtitle stream. The list takes it; its conversion fails.
std::string SubtitlesOnly(const std::string& dir) {
    const std::string srt = dir + "/lines.srt";
    testmedia::WriteFile(srt, "1\n00:00:00,000 --> 00:00:01,500\nhello\n\n2\n00:00:01,600 --> 00:00:02,000\nbye\n");
    const std::string path = dir + "/broken.mkv";
    EXPECT_EQ(testmedia::Run("ffmpeg -v error -y -i " + testmedia::Quote(srt) + " -c:s ass " + testmedia::Quote(path)), 0);
    return path;
}

// A window on the shipped settings (the default format's choices) with its own output folder.
struct BatchFixture : WindowFixture {
    BatchFixture() {
        std::filesystem::copy_file(testmedia::SourceDataFile("quillmar.ini"), settingsFile);
        outDir = folder + "/out";
        TIniStore(settingsFile).WriteString(kSettingsSection, "OutPutDir", outDir);
        services.powerOff = [this] { ++powerOffs; };
        services.notify = [this](const QString& summary, const QString& body, std::function<void()> clicked) {
            notifications.push_back((summary + "|" + body).toStdString());
            notificationClick = std::move(clicked);
        };
    }
    std::unique_ptr<TfrmMain> MakeWith(const std::vector<std::string>& files) {
        auto w = Make();
        w->show();
        for (const auto& file : files) chosenFiles << QString::fromStdString(file);
        uitest::Click(Find<QToolButton>(*w, "btnAdd"));
        EXPECT_TRUE(Eventually([&] { return AllAdded(*w, static_cast<int>(files.size())); }));
        return w;
    }
    std::string outDir;
    int powerOffs = 0;
    std::vector<std::string> notifications;
    std::function<void()> notificationClick;
};

template <typename T>
T* Part(TfrmProgress& form, const char* name) {
    return Find<T>(form, name);
}

// More than half of the picture's letterboxed area shows something else than the light blue.
bool ShowsAFrame(const QImage& picture, const QRect& area) {
    int other = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3)
            other += picture.pixelColor(x, y) != TfrmProgress::Background();
    return other * 9 * 2 > area.width() * area.height();
}

bool BatchOver(TfrmMain& w) { return !w.ProgressWindow().isVisible() && !w.Batch().Running(); }

// An output folder that cannot be made: the warning names the fallback, the file goes there, and
// the Output Directory field shows the folder actually used.
TEST(ProgressWindow, AFolderThatCannotBeMadeIsReplacedInTheFieldToo) {
    BatchFixture f;
    const std::string home = f.folder + "/home";
    fs::create_directories(home);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    testmedia::WriteFile(f.folder + "/plain-file", "a file, not a folder");
    const std::string blocked = f.folder + "/plain-file/out";
    TIniStore(f.settingsFile).WriteString(kSettingsSection, "OutPutDir", blocked);
    {
        auto w = f.MakeWith({testmedia::Fixture("short.wav")});
        auto* field = Find<QLineEdit>(*w, "edDirectory");
        EXPECT_EQ(field->text().toStdString(), blocked);
        Click(Find<QToolButton>(*w, "btnStart"));
        ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
        ASSERT_FALSE(f.prompt.messages.empty());
        EXPECT_EQ(f.prompt.messages[0], "Warning: Cannot create output directory:" + blocked +
                                            ".It will create default directory " + home + "/quillmar!");
        EXPECT_EQ(field->text().toStdString(), home + "/quillmar");
        EXPECT_EQ(TIniStore(f.settingsFile).ReadString(kSettingsSection, "OutPutDir", ""), home + "/quillmar");
        EXPECT_EQ(testmedia::FolderEntries(home + "/quillmar").size(), 1u);
        w->close();
    }
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

// What the progress window showed while a batch ran, sampled every few milliseconds.
struct Recorder {
    explicit Recorder(TfrmProgress& form) : form_(form) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Sample(); });
        timer_.start(5);
    }
    void Sample() {
        if (!form_.isVisible()) return;
        tasks.insert(Part<QLabel>(form_, "lblProgress")->text());
        files.insert(Part<QLabel>(form_, "lblOutput")->text());
        sizes.insert(Part<QLabel>(form_, "lblSize")->text());
        lengths.insert(Part<QLabel>(form_, "lblLength")->text());
        bars.insert(Part<QProgressBar>(form_, "progbarFile")->value());
        batches.insert(Part<QLabel>(form_, "lblBatch")->text());
        picture = picture || ShowsAFrame(form_.Picture(), LetterboxRect(320, 240, TfrmProgress::kPictureWidth,
                                                                        TfrmProgress::kPictureHeight));
    }
    TfrmProgress& form_;
    QTimer timer_;
    std::set<QString> tasks, files, sizes, lengths, batches;
    std::set<int> bars;
    bool picture = false;
};

std::string Probe(const std::string& file, const char* entries) {
    std::string out;
    EXPECT_EQ(testmedia::Run(std::string("ffprobe -v error -show_entries ") + entries + " -of csv=p=0 " +
                                 testmedia::Quote(file), &out),
              0)
        << file;
    return out;
}

double Duration(const std::string& file) {
    const std::string text = Probe(file, "format=duration");
    return text.empty() ? -1 : std::stod(text);
}

int64_t CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

TEST(ProgressWindow, LetterboxArithmetic) {
    const struct {
        int w, h;
        QRect rect;
    } cases[] = {
        {640, 480, QRect(46, 0, 280, 210)},   // 280 x 210 with 46 pixels at left and right
        {320, 240, QRect(46, 0, 280, 210)},   // smaller pictures are stretched up
        {1920, 1080, QRect(0, 0, 372, 210)},  // margins of 0.375: none
        {372, 209, QRect(0, 0, 372, 210)},    // 0.5 rounds to 0
        {372, 207, QRect(0, 2, 372, 206)},    // 1.5 rounds to 2
        {372, 205, QRect(0, 2, 372, 206)},    // 2.5 rounds to 2
        {100, 400, QRect(160, 0, 52, 210)},
        {0, 400, QRect()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterboxRect(c.w, c.h, TfrmProgress::kPictureWidth, TfrmProgress::kPictureHeight), c.rect)
            << c.w << "x" << c.h;
}

// Three checked files, the middle one broken: names, "[i/3]", percentages, sizes and a live picture
// show; the broken job fails alone and says why; the good ones read 100 % and play; the window
// closes; the folder is opened and the computer powered off only when asked and the last task
// completed.
TEST(ProgressWindow, ConvertsThreeFilesOfWhichOneIsBroken) {
    BatchFixture f;
    const std::string first = Clip("batch_a.mkv", 8), last = Clip("batch_b.mkv", 8);
    const std::string broken = SubtitlesOnly(f.folder);
    auto w = f.MakeWith({first, broken, last});
    TfrmProgress& form = w->ProgressWindow();
    Part<QCheckBox>(form, "ckShutDown")->setChecked(true);
    {
        Recorder seen(form);
        uitest::Click(Find<QToolButton>(*w, "btnStart"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isModal());
        EXPECT_TRUE(Part<QCheckBox>(form, "ckOpen")->isChecked());
        ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));

        EXPECT_TRUE(seen.tasks.count("[1/3]"));
        EXPECT_TRUE(seen.tasks.count("[3/3]"));
        EXPECT_TRUE(seen.files.count(QString::fromStdString(ShortFileLabel(first))));
        EXPECT_TRUE(seen.files.count(QString::fromStdString(ShortFileLabel(last))));
        EXPECT_TRUE(seen.bars.count(100));
        EXPECT_TRUE(std::any_of(seen.sizes.begin(), seen.sizes.end(),
                                [](const QString& s) { return s.endsWith(" kb") && s != "0 kb"; }));
        EXPECT_TRUE(seen.lengths.count("8 Second"));
        EXPECT_TRUE(seen.batches.count("0 done, 0 failed, 3 left"));
        // Jobs run together by default and the longest first, so which states pass between
        // depends on the order and timing; a finished job is counted while the batch runs.
        EXPECT_TRUE(std::any_of(seen.batches.begin(), seen.batches.end(),
                                [](const QString& b) { return b.startsWith("1 done, ") && !b.endsWith(" 3 left"); }))
            << QStringList(seen.batches.begin(), seen.batches.end()).join(" | ").toStdString();
        EXPECT_TRUE(seen.picture);
    }
    EXPECT_EQ(w->Jobs().Row(0).Progress, "100%");
    EXPECT_EQ(w->Jobs().Row(2).Progress, "100%");
    EXPECT_EQ(w->Jobs().Row(1).Progress, "Failed");
    EXPECT_TRUE(w->Jobs().Row(0).Failure.empty()) << w->Jobs().Row(0).Failure;
    // A source with neither sound nor pictures: the default format needs sound.
    const std::string reason = "Output file #0 does not contain any stream: the source has no sound";
    EXPECT_EQ(w->Jobs().Row(1).Failure, reason);
    auto* list = Find<JobListView>(*w, "lvFiles");
    EXPECT_TRUE(list->model()->index(1, 3).data(Qt::ToolTipRole).toString().contains(QString::fromStdString(reason)));
    EXPECT_FALSE(list->model()->index(0, 3).data(Qt::ToolTipRole).toString().contains("Not converted"));
    // The Destination File column keeps the provisional name; the tool tip names the file written.
    EXPECT_TRUE(list->model()->index(0, 4).data(Qt::ToolTipRole).toString().contains(
        QString::fromStdString("Written to " + w->Batch().Destinations()[0])));
    // The summary at the end names the broken file and why.
    ASSERT_TRUE(Eventually([&] { return !f.prompt.messages.empty(); }));
    EXPECT_NE(f.prompt.messages.back().find("2 converted, 1 failed"), std::string::npos) << f.prompt.messages.back();
    EXPECT_NE(f.prompt.messages.back().find(broken + ": " + reason), std::string::npos) << f.prompt.messages.back();
    EXPECT_EQ(f.openedFolders, std::vector<std::string>{f.outDir});
    EXPECT_EQ(f.powerOffs, 1);
    for (const char* name : {"batch_a_(new).mp4", "batch_b_(new).mp4"}) {
        const std::string out = f.outDir + "/" + name;
        const std::string streams = Probe(out, "stream=codec_type");
        EXPECT_NE(streams.find("video"), std::string::npos) << name;
        EXPECT_NE(streams.find("audio"), std::string::npos) << name;
        EXPECT_NEAR(Duration(out), 8.0, 0.3) << name;
    }
    EXPECT_TRUE(Find<QToolButton>(*w, "btnStart")->isEnabled());

    // The last task fails: neither the folder nor the power-off, though both are still checked.
    w->Jobs().SetChecked(2, false);
    f.prompt.messages.clear();
    uitest::Click(Find<QPushButton>(*w, "SpeedButton1"));
    EXPECT_TRUE(Part<QCheckBox>(form, "ckShutDown")->isChecked());  // kept from the last batch
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    EXPECT_EQ(f.openedFolders.size(), 1u);
    EXPECT_EQ(f.powerOffs, 1);

    // The last task completes, but neither choice is checked: nothing.
    w->Jobs().SetChecked(1, false);
    Part<QCheckBox>(form, "ckShutDown")->setChecked(false);
    uitest::Click(Find<QPushButton>(*w, "SpeedButton1"));
    Part<QCheckBox>(form, "ckOpen")->setChecked(false);
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    EXPECT_EQ(w->Jobs().Row(0).Progress, "100%");
    EXPECT_EQ(f.openedFolders.size(), 1u);
    EXPECT_EQ(f.powerOffs, 1);
    EXPECT_TRUE(fs::exists(f.outDir + "/batch_a_(new_1).mp4"));
    EXPECT_TRUE(fs::exists(f.outDir + "/batch_a_(new_2).mp4"));
}

// Start from each of its four entry points with no checked row warns and opens no window; the
// frame size typed into its box is checked first; a batch of sources that are all refused closes
// the window of its preparation and tells why; and Start stops the preview.
TEST(ProgressWindow, StartEntryPointsWarningsAndRefusedSources) {
    BatchFixture f;
    const std::string dir = testmedia::TempDir();
    const std::string gone = dir + "/gone.mkv";
    fs::copy_file(Clip("batch_a.mkv", 8), gone);
    auto w = f.MakeWith({gone});
    w->Jobs().UncheckAll();
    QAction* menuStart = w->findChild<QAction*>("mnuStart");
    ASSERT_NE(menuStart, nullptr);
    QAction* popupStart = nullptr;
    for (QAction* a : w->findChild<QMenu*>("PopupMenu1")->actions())
        if (a->text() == "Start") popupStart = a;
    ASSERT_NE(popupStart, nullptr);
    const std::function<void()> entries[] = {
        [&] { uitest::Click(Find<QToolButton>(*w, "btnStart")); },
        [&] { uitest::Click(Find<QPushButton>(*w, "SpeedButton1")); },
        [&] { menuStart->trigger(); },
        [&] { popupStart->trigger(); },
    };
    for (const auto& start : entries) {
        f.prompt.messages.clear();
        start();
        EXPECT_EQ(f.prompt.messages, std::vector<std::string>{std::string("Warning: ") + kMsgSelectFile});
        EXPECT_FALSE(w->ProgressWindow().isVisible());
    }

    // An odd frame size typed in is corrected by Start before anything else.
    auto* size = Find<ParameterCombo>(*w, "cmbVideoSize");
    size->lineEdit()->setText("321x241");
    f.prompt.messages.clear();
    menuStart->trigger();
    ASSERT_EQ(f.prompt.messages.size(), 2u);
    EXPECT_EQ(f.prompt.messages[0], std::string(kCaptionInputError) + ": " + kMsgFrameSizeEven + "320x240");
    EXPECT_EQ(size->currentText(), "320x240");

    // The only source went bad after it was added: no progress window, the reason instead.
    w->Jobs().CheckAll();
    w->Play();
    ASSERT_TRUE(Eventually([&] { return Find<QToolButton>(*w, "imgbtnStop")->isEnabled(); }));
    fs::remove(gone);  // the player keeps what it opened; the batch cannot open it any more
    f.prompt.messages.clear();
    uitest::Click(Find<QToolButton>(*w, "btnStart"));
    EXPECT_TRUE(Find<QToolButton>(*w, "imgbtnPlay")->isEnabled());  // the preview was stopped
    EXPECT_FALSE(Find<QToolButton>(*w, "imgbtnStop")->isEnabled());
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w) && !f.prompt.messages.empty(); }));
    ASSERT_EQ(f.prompt.messages.size(), 1u);
    EXPECT_EQ(f.prompt.messages[0].rfind("No file could be converted.\n" + gone + ": ", 0), 0u) << f.prompt.messages[0];
    EXPECT_FALSE(w->Jobs().Row(0).Failure.empty());
    EXPECT_TRUE(f.openedFolders.empty());
}

// A long conversion: the engine's preview window takes the frames and gives them back when closed;
// Pause and Resume toggle both windows' buttons, a paused batch idles and its time left ignores the
// pause; the snapshot writes the frame and the picture as shown; Cancel and the close button stop
// the batch and leave playable shorter files.
TEST(ProgressWindow, PreviewPauseSnapshotCancelAndClose) {
    BatchFixture f;
    int64_t offsetUs = 0;  // time the injected clock skips: a long pause without waiting for it
    f.services.clockUs = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count() +
               offsetUs;
    };
    const std::string longClip = Clip("batch_long.mkv", 90);
    auto w = f.MakeWith({longClip});
    TfrmProgress& form = w->ProgressWindow();
    auto* bar = Part<QProgressBar>(form, "progbarFile");
    uitest::Click(Find<QToolButton>(*w, "btnStart"));
    ASSERT_TRUE(Eventually([&] { return bar->value() > 0; }));

    // Between the engine's reports the time left still counts down: with the engine held (no
    // reports come, and the window is not told of a pause) and that much time gone by, it is 0.
    auto* timeLeft = Part<QLabel>(form, "lblTimeLeft");
    const auto secondsLeft = [&] {
        const QStringList hms = timeLeft->text().split(':');
        return hms.size() == 3 ? hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt() : -1;
    };
    ASSERT_TRUE(Eventually([&] { return secondsLeft() > 0; })) << timeLeft->text().toStdString();
    w->Batch().Pause();
    QTest::qWait(300);  // a report already on its way lands first
    const int heldAt = secondsLeft();
    ASSERT_GT(heldAt, 0) << timeLeft->text().toStdString();
    offsetUs += heldAt * 1000000LL;
    EXPECT_TRUE(Eventually([&] { return secondsLeft() == 0; }))
        << "still " << timeLeft->text().toStdString() << " when " << heldAt << " s passed without a report";
    w->Batch().Resume();

    // The engine's own window, at the frame's size, titled with its time.
    ASSERT_TRUE(Eventually([&] { return ShowsAFrame(form.Picture(), LetterboxRect(320, 240, 372, 210)); }));
    uitest::DoubleClick(Find<QWidget>(form, "imgPreview"));
    QWidget* previewer = nullptr;
    const auto findPreviewer = []() -> QWidget* {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "frmPreviewer" && t->isVisible()) return t;
        return nullptr;
    };
    ASSERT_TRUE(Eventually([&] { return (previewer = findPreviewer()) != nullptr; }));
    EXPECT_EQ(previewer->size(), QSize(320, 240));
    EXPECT_TRUE(previewer->windowFlags() & Qt::Tool);
    EXPECT_TRUE(previewer->windowFlags() & Qt::WindowStaysOnTopHint);
    const QString firstTitle = previewer->windowTitle();
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(firstTitle).hasMatch()) << firstTitle.toStdString();
    ASSERT_TRUE(Eventually([&] { return previewer->windowTitle() != firstTitle; }));
    const QString secondTitle = previewer->windowTitle();
    const QImage frozen = form.Picture();
    ASSERT_TRUE(Eventually([&] { return previewer->windowTitle() != secondTitle; }));
    EXPECT_EQ(form.Picture(), frozen);  // the frames went to the other window
    previewer->close();
    ASSERT_TRUE(Eventually([&] { return form.Picture() != frozen; }));

    // Pause: both windows' buttons follow, the batch idles, nothing more is written.
    auto* pause = Part<QPushButton>(form, "btnPause");
    auto* resume = Part<QPushButton>(form, "btnResume");
    QAbstractButton* mainPause = nullptr;
    QAbstractButton* mainResume = nullptr;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->window() != w.get()) continue;
        if (b->objectName() == "btnPause") mainPause = b;
        if (b->objectName() == "btnResume") mainResume = b;
    }
    ASSERT_TRUE(mainPause && mainResume);
    EXPECT_TRUE(pause->isEnabled() && !resume->isEnabled() && mainPause->isEnabled() && !mainResume->isEnabled());
    uitest::Click(pause);
    EXPECT_TRUE(!pause->isEnabled() && resume->isEnabled() && !mainPause->isEnabled() && mainResume->isEnabled());
    QTest::qWait(300);  // the worker finishes the packet in hand
    const QString pausedAt = Part<QLabel>(form, "lblTime")->text();
    const int64_t cpuBefore = CpuMs();
    QTest::qWait(1000);
    const int64_t cpuUsed = CpuMs() - cpuBefore;
    RecordProperty("pausedCpuMsPerSecond", static_cast<int>(cpuUsed));
    EXPECT_LT(cpuUsed, 150) << "ms of processor time in a second of pause";
    EXPECT_EQ(Part<QLabel>(form, "lblTime")->text(), pausedAt);
    offsetUs += 1000LL * 1000000;  // a pause of 1000 s
    uitest::Click(resume);
    EXPECT_TRUE(pause->isEnabled() && !resume->isEnabled() && mainPause->isEnabled() && !mainResume->isEnabled());
    ASSERT_TRUE(Eventually([&] { return QRegularExpression("^\\d+:\\d\\d:\\d\\d$").match(timeLeft->text()).hasMatch(); }));
    const int leftSeconds = secondsLeft();
    EXPECT_LT(leftSeconds, 500) << "the pause counted as conversion time: " << timeLeft->text().toStdString();

    // Snapshot: the frame as delivered and the picture as shown.
    const std::string snaps = f.folder + "/snaps";
    TIniStore(f.settingsFile).WriteString(kSettingsSection, "SnapOutPutDir", snaps);
    uitest::Click(Part<QToolButton>(form, "imgbtnSnap"));
    EXPECT_EQ(testmedia::FolderEntries(snaps), (std::vector<std::string>{"Snapshot_full.bmp", "Snapshot_full.jpg",
                                                                         "Snapshot_small.bmp", "Snapshot_small.jpg"}));
    const QImage full(QString::fromStdString(snaps + "/Snapshot_full.bmp"));
    const QImage small(QString::fromStdString(snaps + "/Snapshot_small.bmp"));
    EXPECT_EQ(full.size(), QSize(320, 240));
    EXPECT_EQ(small.size(), QSize(372, 210));
    EXPECT_EQ(small.pixelColor(20, 100), TfrmProgress::Background());  // the margin
    EXPECT_TRUE(ShowsAFrame(small, QRect(46, 0, 280, 210)));
    fs::remove_all(snaps);
    TIniStore(f.settingsFile).WriteString(kSettingsSection, "snapFullSize", "0");
    TIniStore(f.settingsFile).WriteString(kSettingsSection, "snapBmp", "0");
    uitest::Click(Part<QToolButton>(form, "imgbtnSnap"));
    EXPECT_EQ(testmedia::FolderEntries(snaps), std::vector<std::string>{"Snapshot_small.jpg"});

    // One stray Escape does not end the batch: it asks, and answered No the batch runs on.
    f.prompt.messages.clear();
    WindowKey(form, Qt::Key_Escape);
    EXPECT_EQ(f.prompt.messages, std::vector<std::string>{"Stop the conversion?"});
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(w->Batch().Running());

    // Cancel stops the batch; the shorter file plays, under its work name only.
    Click(Part<QPushButton>(form, "btnCancel"));
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    const std::string cancelled = f.outDir + "/batch_long_(new).mp4.partial";
    EXPECT_FALSE(fs::exists(f.outDir + "/batch_long_(new).mp4"));
    EXPECT_NE(Probe(cancelled, "stream=codec_type").find("video"), std::string::npos);
    EXPECT_GT(Duration(cancelled), 0.5);
    EXPECT_LT(Duration(cancelled), 89.0);
    EXPECT_EQ(w->Jobs().Row(0).Progress, "Stopped");
    const std::string stopped = w->Jobs().Row(0).Failure;
    EXPECT_EQ(stopped.rfind("stopped before the end; the output holds ", 0), 0u) << stopped;
    EXPECT_NE(stopped.find(" s of 90 s"), std::string::npos) << stopped;
    EXPECT_TRUE(f.openedFolders.empty());
    EXPECT_EQ(f.powerOffs, 0);
    EXPECT_TRUE(Find<QToolButton>(*w, "btnStart")->isEnabled());
    EXPECT_FALSE(mainPause->isEnabled() || mainResume->isEnabled());

    // The window's close button does the same.
    uitest::Click(Find<QToolButton>(*w, "btnStart"));
    ASSERT_TRUE(form.isVisible());
    ASSERT_TRUE(Eventually([&] { return !w->Batch().Preparing(); }));
    EXPECT_TRUE(pause->isEnabled() && !resume->isEnabled());  // as at every start
    ASSERT_TRUE(Eventually([&] { return bar->value() > 0; }));
    form.close();
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    const std::string closed = f.outDir + "/batch_long_(new_1).mp4.partial";
    EXPECT_GT(Duration(closed), 0.5);
    EXPECT_LT(Duration(closed), 89.0);
    // Escape answered Yes stops it too.
    Click(Find<QToolButton>(*w, "btnStart"));
    ASSERT_TRUE(form.isVisible());
    ASSERT_TRUE(Eventually([&] { return bar->value() > 0; }));
    f.prompt.answerYes = true;
    WindowKey(form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    EXPECT_EQ(w->Jobs().Row(0).Progress, "Stopped");
    // Stopped jobs are no failures: no summary box.
    for (const std::string& m : f.prompt.messages) EXPECT_EQ(m.find("Conversion finished"), std::string::npos) << m;
}

// Closing the main window during a batch stops the batch the way Cancel does.
TEST(ProgressWindow, ClosingTheMainWindowStopsTheBatch) {
    BatchFixture f;
    auto w = f.MakeWith({Clip("batch_long.mkv", 90)});
    TfrmProgress& form = w->ProgressWindow();
    uitest::Click(Find<QToolButton>(*w, "btnStart"));
    ASSERT_TRUE(Eventually([&] { return Part<QProgressBar>(form, "progbarFile")->value() > 0; }));
    w->close();
    EXPECT_FALSE(form.isVisible());
    const double seconds = Duration(f.outDir + "/batch_long_(new).mp4.partial");
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 89.0);
    QTest::qWait(50);
    EXPECT_TRUE(f.prompt.messages.empty());
    EXPECT_TRUE(f.notifications.empty());
}

// The end of a batch while the user looks elsewhere: one notification with the summary; clicking
// it opens the output folder. With the window active: none.
TEST(ProgressWindow, NotifiesTheEndWhenTheWindowIsNotActive) {
    BatchFixture f;
    auto w = f.MakeWith({Clip("batch_a.mkv", 8)});
    TfrmProgress& form = w->ProgressWindow();
    uitest::Click(Find<QToolButton>(*w, "btnStart"));
    Part<QCheckBox>(form, "ckOpen")->setChecked(false);
    ASSERT_TRUE(Eventually([&] { return form.isActiveWindow(); }));
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    ASSERT_EQ(f.notifications, std::vector<std::string>{"Conversion finished|1 converted, 0 failed"});
    EXPECT_TRUE(f.openedFolders.empty());
    f.notificationClick();
    EXPECT_EQ(f.openedFolders, std::vector<std::string>{f.outDir});

    // Watched to its end: no notification.
    f.notifications.clear();
    w->activateWindow();
    uitest::Click(Find<QToolButton>(*w, "btnStart"));
    ASSERT_TRUE(Eventually([&] { return form.isActiveWindow(); }));
    ASSERT_TRUE(Eventually([&] { return BatchOver(*w); }));
    EXPECT_TRUE(f.notifications.empty());
}

// The time left counts down between reports and follows a new estimate gently; a small rise is
// taken for noise, a large one is followed.
TEST(TimeLeftSmoother, CountsDownAndFollowsGently) {
    constexpr int64_t s = 1000000;
    TTimeLeftSmoother smoother;
    const struct {
        int64_t estimate, now, shown;
    } steps[] = {
        {100 * s, 0, 100 * s},       // the first estimate as it is
        {99 * s, 1 * s, 99 * s},     // on time
        {104 * s, 2 * s, 98 * s},    // a small rise: keeps counting down
        {90 * s, 3 * s, 95 * s},     // lower: a quarter of the way (97 + (90 - 97) / 4 = 95.25)
        {300 * s, 4 * s, 146 * s},   // much higher: followed a quarter of the way
        {-1, 5 * s, -1},             // not known
        {50 * s, 6 * s, 50 * s},     // known again: as it is
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_NEAR(static_cast<double>(smoother.Next(step.estimate, step.now)), static_cast<double>(step.shown),
                    0.5 * s);
    }
}

// A snapshot says where it went: the files and the folder, beside the button.
TEST(ProgressWindow, SnapshotSaysWhereItWent) {
    SettingsFolder files;
    TAppSettings settings(files.path);
    const std::string snaps = testmedia::TempDir() + "/snaps";
    settings.SetSnapOutPutDir(snaps);
    settings.SetSnapJpg(false);
    settings.SetSnapSmallSize(false);
    RecordingPrompt prompt;
    TfrmProgress form(settings, prompt);
    TBitmap24 frame(64, 48);
    form.SetPreviewBitmap(&frame);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Click(Find<QToolButton>(form, "imgbtnSnap"));
    Click(Find<QToolButton>(form, "imgbtnSnap"));
    EXPECT_EQ(testmedia::FolderEntries(snaps), (std::vector<std::string>{"Snapshot_full.bmp", "Snapshot_full_2.bmp"}));
    EXPECT_EQ(Find<QLabel>(form, "lblSnapshot")->text().toStdString(),
              "Snapshot saved: Snapshot_full_2.bmp in " + snaps);
}
