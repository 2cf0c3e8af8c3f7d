// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a batch of 1080p sources from the main window: the sources are opened on the batch's
// own thread while the progress window shows the preparation and takes clicks; the batch then
// converts every file to the name the Destination File column shows. Cancel during the
// preparation stops it: no output stays, the names are given back and the rows say "Stopped";
// closing the window meanwhile is safe. Without the format file the window says so and nothing
// starts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "EventLoopGuard.h"
#include "HoldGate.h"
#include "UiTestSupport.h"
#include "app/BatchControl.h"
#include "app/IniStore.h"
#include "app/OutputNames.h"
#include "ui/ProgressWindow.h"
#include "widgets/JobListView.h"

namespace fs = std::filesystem;
using namespace uitest;

namespace {

constexpr int kConversionWaitMs = 180000;  // 1080p conversions on a loaded 2-core machine

// Copies of one generated 1080p clip with picture and sound, each under its own name.
std::vector<std::string> Sources1080p(const std::string& dir, int count) {
    const std::string clip = testmedia::GeneratedOnce(
        "start_1080p.mp4", "-f lavfi -i testsrc2=size=1920x1080:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1 "
                           "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
    std::vector<std::string> files;
    for (int i = 1; i <= count; ++i) {
        files.push_back(dir + "/clip" + std::to_string(i) + ".mp4");
        fs::copy_file(clip, files.back());
    }
    return files;
}

// A window on the shipped settings with its own output folder, holding the given files.
struct StartFixture : WindowFixture {
    explicit StartFixture(int sources, const std::string& formatFile = "") {
        if (!formatFile.empty()) services.formatFile = formatFile;
        fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), settingsFile);
        outDir = folder + "/out";
        TIniStore(settingsFile).WriteString(kSettingsSection, "OutPutDir", outDir);
        fs::create_directories(folder + "/in");
        files = Sources1080p(folder + "/in", sources);
        window = Make();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const auto& file : files) chosenFiles << QString::fromStdString(file);
        Click(Find<QToolButton>(*window, "btnAdd"));
        EXPECT_TRUE(WaitFor([&] { return !window->Adding() && window->Jobs().Count() == sources; }));
    }
    ~StartFixture() {
        if (window) window->close();
    }
    TfrmProgress& Progress() { return window->ProgressWindow(); }
    // What the Destination File column shows for a row.
    std::string Shown(int row) {
        auto* list = Find<JobListView>(*window, "lvFiles");
        return list->model()->index(row, 3).data(Qt::DisplayRole).toString().toStdString();
    }
    std::string outDir;
    std::vector<std::string> files;
    std::unique_ptr<TfrmMain> window;
};

// Holds the preparation before it opens the source `at` until released (or a generous while has
// passed, so that a window that waits for it fails the test instead of hanging it), and notes
// the threads the sources were opened on.
struct HeldPreparation : THoldGate {
    std::string at;
    std::set<QThread*> threads;

    std::function<void(const std::string&)> Hook() {
        return [this](const std::string& source) {
            std::unique_lock lock(mutex);
            threads.insert(QThread::currentThread());
            if (source != at) return;
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
        };
    }
};

TEST(BatchStart, SeveralFullHdSourcesOpenOffTheGuiThreadAndConvertToTheNamesShown) {
    StartFixture f(3);
    HeldPreparation seen;  // holds nothing: it notes the threads
    f.window->Batch().BeforePreparing = seen.Hook();
    std::vector<std::string> shownBefore;
    for (int r = 0; r < 3; ++r) shownBefore.push_back(f.Shown(r));

    EventLoopGuard guard;
    Click(Find<QToolButton>(*f.window, "btnStart"));
    // The click returned with the window up: the batch is being prepared or runs.
    EXPECT_TRUE(f.Progress().isVisible());
    EXPECT_TRUE(f.window->Batch().Running());
    ASSERT_TRUE(RunLoopUntil([&] { return !f.window->Batch().Preparing(); }, kConversionWaitMs)) << "still preparing";
    const qint64 startMs = guard.LongestMs();
    ASSERT_TRUE(RunLoopUntil([&] { return !f.window->Batch().Running(); }, kConversionWaitMs)) << "the batch did not end";
    // Reported, not asserted: a loaded machine stretches everything (bench/gui_bench records it).
    std::printf("start of 3 1080p sources: longest stretch away from the event loop %lld ms while preparing, "
                "%lld ms to the end; %d of %d stretches at 50 ms or more\n",
                static_cast<long long>(startMs), static_cast<long long>(guard.LongestMs()), guard.LongStretches(),
                guard.Stretches());

    {
        std::lock_guard lock(seen.mutex);
        ASSERT_EQ(seen.threads.size(), 1u);
        EXPECT_NE(*seen.threads.begin(), QThread::currentThread()) << "the sources were opened on the GUI thread";
    }
    const std::vector<std::string> written = f.window->Batch().Destinations();
    ASSERT_EQ(written.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f.window->Jobs().Row(r).Progress, "100%");
        EXPECT_EQ(f.window->Jobs().Row(r).Failure, "");
        // The file the column named before the start is the one written, and it still names it.
        EXPECT_EQ(fs::path(written[r]).filename().string(), shownBefore[r]);
        EXPECT_EQ(f.Shown(r), shownBefore[r]);
        EXPECT_NEAR(testmedia::DurationSeconds(written[r]), 1.0, 0.3) << written[r];
    }
    EXPECT_EQ(testmedia::FolderEntries(f.outDir).size(), 3u);
    EXPECT_TRUE(f.prompt.messages.empty()) << f.prompt.messages.front();
    EXPECT_TRUE(Find<QToolButton>(*f.window, "btnStart")->isEnabled());
}

// A program that lost its format file says so as soon as its window is up, and again at Start,
// naming the file, and converts nothing: every format would otherwise be the default MP4 with none
// of its settings.
TEST(BatchStart, WithoutTheFormatFileNothingIsConvertedAndTheMessageNamesIt) {
    const std::string missing = testmedia::TempDir() + "/share/quillmar/quillmarformat.ini";
    const std::string message = "Warning: The format file \"" + missing +
                                "\" is missing, so no format can be made as it should. Please reinstall Quillmar.";
    StartFixture f(1, missing);
    ASSERT_TRUE(WaitFor([&] { return !f.prompt.messages.empty(); })) << "nothing said at start-up";
    EXPECT_EQ(f.prompt.messages, (std::vector<std::string>{message}));
    Click(Find<QToolButton>(*f.window, "btnStart"));
    ASSERT_TRUE(WaitFor([&] { return f.prompt.messages.size() > 1; })) << "nothing said at Start";
    EXPECT_EQ(f.prompt.messages, (std::vector<std::string>{message, message}));
    EXPECT_FALSE(f.window->Batch().Running());
    EXPECT_FALSE(f.Progress().isVisible());
    EXPECT_EQ(f.window->Jobs().Row(0).Progress, "");
    EXPECT_FALSE(fs::exists(f.outDir));
    EXPECT_TRUE(Find<QToolButton>(*f.window, "btnStart")->isEnabled());
}

// While a source is being opened the progress window shows the preparation and takes clicks;
// Cancel stops it: the output name taken for the source already queued is given back, nothing
// stays in the output folder, every row says "Stopped". A new start then takes the same names.
TEST(BatchStart, CancelWhilePreparingLeavesNoOutputsAndTheRowsSaySo) {
    StartFixture f(3);
    HeldPreparation hold;
    hold.at = f.files[1];
    f.window->Batch().BeforePreparing = hold.Hook();
    std::vector<std::string> shownBefore;
    for (int r = 0; r < 3; ++r) shownBefore.push_back(f.Shown(r));

    Click(Find<QToolButton>(*f.window, "btnStart"));
    TfrmProgress& form = f.Progress();
    ASSERT_TRUE(WaitFor([&] { return hold.Entered(); })) << "the second source was not reached";
    // The first source is queued: its work file exists, under the name the column showed.
    EXPECT_EQ(testmedia::FolderEntries(f.outDir), std::vector<std::string>{shownBefore[0] + kPartialSuffix});
    EXPECT_TRUE(f.window->Batch().Preparing());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.ShowsPreparing());
    EXPECT_EQ(Find<QLabel>(form, "lblTimeLeft")->text(), "preparing");
    EXPECT_EQ(Find<QProgressBar>(form, "progbarFile")->maximum(), 0);  // a busy bar
    EXPECT_FALSE(Find<QPushButton>(form, "btnPause")->isEnabled());
    EXPECT_EQ(Find<QLabel>(form, "lblOutput")->text().toStdString(), ShortFileLabel(f.files[0]));
    // The window answers while the source is held open: a click on a check box takes.
    auto* open = Find<QCheckBox>(form, "ckOpen");
    const bool wasOpen = open->isChecked();
    Click(open);
    EXPECT_NE(open->isChecked(), wasOpen);

    Click(Find<QPushButton>(form, "btnCancel"));
    EXPECT_FALSE(form.isVisible());
    hold.Release();
    ASSERT_TRUE(WaitFor([&] { return !f.window->Batch().Running(); }, kConversionWaitMs)) << "the stop did not end";
    EXPECT_TRUE(testmedia::FolderEntries(f.outDir).empty());
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f.window->Jobs().Row(r).Progress, "Stopped");
        EXPECT_EQ(f.window->Jobs().Row(r).Failure, "stopped before the end");
        EXPECT_EQ(f.Shown(r), shownBefore[r]);
    }
    EXPECT_TRUE(f.window->Batch().TaskRows().empty());
    QTest::qWait(50);  // a message would be shown after the preparation's end
    EXPECT_TRUE(f.prompt.messages.empty()) << f.prompt.messages.front();
    EXPECT_TRUE(f.openedFolders.empty());
    EXPECT_TRUE(Find<QToolButton>(*f.window, "btnStart")->isEnabled());

    // Started again, it converts all three to the names given back.
    f.window->Batch().BeforePreparing = {};
    Click(Find<QToolButton>(*f.window, "btnStart"));
    ASSERT_TRUE(WaitFor([&] { return !f.window->Batch().Running(); }, kConversionWaitMs)) << "the batch did not end";
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(f.window->Jobs().Row(r).Progress, "100%");
        EXPECT_TRUE(fs::exists(f.outDir + "/" + shownBefore[r]));
    }
    EXPECT_EQ(testmedia::FolderEntries(f.outDir).size(), 3u);
}

// Closing the main window while a source is being opened, and the window going right after:
// the preparation stops, its late calls are served while the window goes, and no output stays.
TEST(BatchStart, ClosingTheWindowWhilePreparingIsSafe) {
    StartFixture f(2);
    HeldPreparation hold;
    hold.at = f.files[1];
    f.window->Batch().BeforePreparing = hold.Hook();
    Click(Find<QToolButton>(*f.window, "btnStart"));
    ASSERT_TRUE(WaitFor([&] { return hold.Entered(); })) << "the second source was not reached";
    f.window->close();
    EXPECT_FALSE(f.Progress().isVisible());
    // Let go only while the window is being destroyed, which waits for the preparation.
    QTimer::singleShot(100, [&] { hold.Release(); });
    f.window.reset();
    EXPECT_TRUE(testmedia::FolderEntries(f.outDir).empty());
    EXPECT_TRUE(f.prompt.messages.empty()) << f.prompt.messages.front();
}

}  // namespace
