// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with input delivered through its top-level window, as the window system
// delivers it: the seek bar lands on the picture clicked, Crop and the effects are not offered
// for a file with sound only, the job list gives its room to the file names, and the progress
// window says when the batch is paused.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <filesystem>

#include "UiTestSupport.h"
#include "app/BatchControl.h"
#include "app/IniStore.h"
#include "ui/ProgressWindow.h"
#include "widgets/JobListView.h"
#include "widgets/SeekBar.h"

using namespace uitest;

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kFrameUs = kSecond / 24;  // keyint.mp4: 24 pictures a second, key frames 8.33 s apart

// A left click at the middle of a control (or at `at` inside it), delivered to its window.
void ClickInWindow(QWidget* control, QPoint at = {}) {
    QWidget* top = control->window();
    const QPoint inControl = at.isNull() ? control->rect().center() : at;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, inControl));
}

bool AllAdded(TfrmMain& w, int rows) { return !w.Adding() && w.Jobs().Count() == rows; }

std::unique_ptr<TfrmMain> ShownWith(WindowFixture& f, const std::vector<std::string>& files) {
    auto w = f.Make();
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QStringList paths;
    for (const std::string& file : files) paths << QString::fromStdString(file);
    w->AddPaths(paths);
    EXPECT_TRUE(WaitFor([&] { return AllAdded(*w, static_cast<int>(files.size())); })) << "files not added";
    return w;
}

}  // namespace

// A click on the seek bar of a paused preview shows the picture at that place, not the key frame
// before it (8 s early in this file).
TEST(MainWindowUser, SeekBarShowsThePictureClicked) {
    WindowFixture f;
    auto w = ShownWith(f, {testmedia::Fixture("keyint.mp4")});
    ClickInWindow(Find<QToolButton>(*w, "imgbtnPlay"));
    ASSERT_TRUE(WaitFor([&] { return w->Player().ShownPictureUs() > 0; })) << "no picture";
    ClickInWindow(Find<QToolButton>(*w, "imgbtnPAuse"));
    ASSERT_TRUE(WaitFor([&] { return w->Player().Paused(); }));

    auto* bar = Find<SeekBar>(*w, "trcPreview");
    EXPECT_TRUE(bar->ThumbShown());
    const int x = bar->width() * 3 / 4;
    ClickInWindow(bar, QPoint(x, bar->height() / 2));
    const int64_t duration = 20 * kSecond;
    const int64_t sought = static_cast<int64_t>(static_cast<double>(bar->value()) / bar->maximum() * duration);
    ASSERT_GT(sought, 12 * kSecond);
    ASSERT_TRUE(WaitFor([&] { return std::llabs(w->Player().ShownPictureUs() - sought) <= kFrameUs; }))
        << "shows " << w->Player().ShownPictureUs() << " us for " << sought;
    ClickInWindow(Find<QToolButton>(*w, "imgbtnStop"));
}

// Crop and Video Effect work on pictures: for a file with sound only they are off, and their tool
// tip says why; for a video they are on.
TEST(MainWindowUser, CropAndEffectsAreOffForAFileWithSoundOnly) {
    WindowFixture f;
    auto w = ShownWith(f, {testmedia::Fixture("av.mp4"), testmedia::Fixture("audio.wav")});
    QMenuBar* bar = w->menuBar();
    QAction* editTitle = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == "&Edit") editTitle = a;
    ASSERT_NE(editTitle, nullptr);
    QMenu* edit = editTitle->menu();
    const auto actionNamed = [&](const QString& text) {
        for (QAction* a : edit->actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << text.toStdString();
        return static_cast<QAction*>(nullptr);
    };
    for (const int row : {1, 0}) {
        SCOPED_TRACE(row);
        w->Jobs().Select(row);
        ClickInWindow(bar, bar->actionGeometry(editTitle).center());
        ASSERT_TRUE(WaitFor([&] { return edit->isVisible(); })) << "the Edit menu did not open";
        const bool pictures = row == 0;
        for (const QString& text : {QString("&Crop"), QString("&Video Effect && Water Mark")}) {
            QAction* a = actionNamed(text);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->isEnabled(), pictures) << text.toStdString();
            EXPECT_EQ(a->toolTip().contains("sound only"), !pictures) << a->toolTip().toStdString();
        }
        EXPECT_TRUE(actionNamed("&Trim")->isEnabled());
        QTest::keyClick(edit->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !edit->isVisible(); }));
    }
}

// Room the window has beyond the columns' own widths goes to the file names.
TEST(MainWindowUser, TheSourceColumnTakesTheSpareWidth) {
    WindowFixture f;
    auto w = ShownWith(f, {testmedia::Fixture("av.mp4")});
    auto* list = Find<JobListView>(*w, "lvFiles");
    QHeaderView* header = list->header();
    const int progress = header->sectionSize(4);
    w->resize(w->width() + 400, w->height());
    ASSERT_TRUE(WaitFor([&] { return header->sectionSize(0) >= 400; })) << header->sectionSize(0);
    EXPECT_EQ(header->sectionSize(4), progress);
    EXPECT_GT(header->sectionSize(0), header->sectionSize(3));
}

// Pause shows "Paused" where the time left was; Resume brings the estimate back.
TEST(MainWindowUser, TheProgressWindowSaysWhenTheBatchIsPaused) {
    WindowFixture f;
    f.services.settingsFile = f.settingsFile;
    std::filesystem::copy_file(testmedia::SourceDataFile("quillmar.ini"), f.settingsFile);
    TIniStore(f.settingsFile).WriteString("settings", "OutPutDir", f.folder + "/out");
    // Long enough that the batch is still running when Resume is clicked, on any machine.
    const std::string longer = testmedia::GeneratedOnce(
        "pause_long.mkv", "-f lavfi -i testsrc=size=160x120:rate=10 -t 300 -c:v mpeg4 -q:v 10");
    auto w = ShownWith(f, {longer});
    ClickInWindow(Find<QToolButton>(*w, "btnStart"));
    TfrmProgress& progress = w->ProgressWindow();
    ASSERT_TRUE(WaitFor([&] { return progress.isVisible() && w->Batch().Running() && !w->Batch().Preparing(); }))
        << "no batch";
    auto* timeLeft = Find<QLabel>(progress, "lblTimeLeft");
    auto* pause = Find<QPushButton>(progress, "btnPause");
    auto* resume = Find<QPushButton>(progress, "btnResume");
    ClickInWindow(pause);
    EXPECT_TRUE(resume->isEnabled());
    EXPECT_EQ(timeLeft->text(), "Paused");
    ClickInWindow(resume);
    EXPECT_TRUE(pause->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return timeLeft->text() != "Paused" || !w->Batch().Running(); }));
    ASSERT_TRUE(WaitFor([&] { return !w->Batch().Running(); }, 120000)) << "the batch did not end";
}

// While the preview plays, the seek bar's thumb moves with the clock; a snapshot names its files
// and folder in the status bar, and a second one keeps the first.
TEST(MainWindowUser, TheSeekBarFollowsThePlaybackAndSnapshotsSayWhereTheyWent) {
    WindowFixture f;
    f.services.settingsFile = f.settingsFile;
    std::filesystem::copy_file(testmedia::SourceDataFile("quillmar.ini"), f.settingsFile);
    const std::string snaps = f.folder + "/snaps";
    TIniStore(f.settingsFile).WriteString("settings", "SnapOutPutDir", snaps);
    auto w = ShownWith(f, {testmedia::Fixture("keyint.mp4")});
    auto* bar = Find<SeekBar>(*w, "trcPreview");
    ClickInWindow(Find<QToolButton>(*w, "imgbtnPlay"));
    ASSERT_TRUE(WaitFor([&] { return w->Player().Position() > 2 * kSecond; })) << "the preview did not play";
    ASSERT_TRUE(WaitFor([&] { return bar->value() > 0; })) << "the thumb stayed at the start";
    const int64_t duration = 20 * kSecond;
    EXPECT_NEAR(bar->value(), static_cast<double>(w->Player().Position()) * bar->maximum() / duration,
                bar->maximum() / 10.0);

    ClickInWindow(Find<QToolButton>(*w, "imgbtnSnap"));
    ClickInWindow(Find<QToolButton>(*w, "imgbtnSnap"));
    const QString message = w->statusBar()->currentMessage();
    EXPECT_TRUE(message.startsWith("Snapshot saved: Snapshot_full_2.bmp")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QString::fromStdString(snaps))) << message.toStdString();
    EXPECT_TRUE(std::filesystem::exists(snaps + "/Snapshot_full.bmp"));
    ClickInWindow(Find<QToolButton>(*w, "imgbtnStop"));
}

// Choosing formats whose lists hold longer items never widens the window.
TEST(MainWindowUser, ChoosingAFormatKeepsTheWindowsWidth) {
    WindowFixture f;
    auto w = f.Make();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const int width = w->width();
    for (const TFormatCategory& category : FormatCategories()) {
        const int code = category.index * 100;  // the first format of each category
        if (!FindFormatByCode(code)) continue;
        SCOPED_TRACE(code);
        ChooseFormat(*w, code);
        ASSERT_EQ(w->Settings().FormatCode(), code);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->width(), width);
    }
}
